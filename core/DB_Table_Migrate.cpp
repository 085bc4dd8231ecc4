// TTable_Operation::MigrateDataFromXML: the rows of a table file appended to a table.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>

#include "complib/T11_AdoDB.h"
#include "complib/T11_Dates.h"
#include "core/DB_Table_Files.h"
#include "core/DB_Table_Operation.h"
#include "platform/db/DataSet.h"
#include "platform/db/PostScope.h"
#include "platform/picture/Format.h"

namespace {

// Progress is reported on the 1st, 101st, 201st row and so on, because the check is appended % 100
// == 1.
constexpr std::int64_t kProgressEvery = 100;

// A table name goes into the statement text as it is: letters, digits and "_" only.
bool IsPlainName(const std::string& name) {
    // Rejects a leading digit and any character other than a letter, digit or "_". "Cards_2"
    // passes, while "2Cards" and "Card s" do not.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool IsTextField(const db::Field& f) { return f.type() == db::FieldType::String || f.type() == db::FieldType::Memo; }

// The folder of setting 2 with a trailing "/" (Windows separators turned), "" when unset.
std::string PictureFolder(Tx11AdoConnection& conn) {
    // The "" default makes an unset setting give an empty folder, which Save rejects.
    std::string folder = conn.ReadSetting(2, db::Variant("")).toString();
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Picture files written by an import, removed again when the import fails.
class WrittenPictures {
public:
    // Removes every saved file unless Keep was called. The error_code overload keeps the
    // destructor from throwing.
    ~WrittenPictures() {
        if (keep_) return;
        std::error_code ec;
        for (const auto& p : files_) std::filesystem::remove(p, ec);
    }
    // Builds the file name from a bare GUID (no folder) and an extension chosen by sniffing the
    // bytes. It returns only that name, which is what gets stored in the table.
    std::string Save(const std::string& folder, const std::string& bytes) {
        if (folder.empty()) throw std::runtime_error("no folder for pictures is set (setting 2)");
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const std::string name =
            GenFilename("", false) +
            std::string(picture::FormatExtension(picture::FormatFromBytes(std::span(data, bytes.size()))));
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error("the picture " + folder + name + " cannot be written");
        files_.push_back(folder + name);
        return name;
    }
    void Keep() { keep_ = true; }

private:
    std::vector<std::string> files_;
    bool keep_ = false;
};

}  // namespace

// Copies the stream to a temporary file and loads it as a table file. It then appends one record
// per row through db::PostScope::run. Any exception is kept in LastError, and the result is true
// only when LastError is empty.
bool TTable_Operation::MigrateDataFromXML(const std::string& TableName, std::istream& XMLStream,
                                          Tx11AdoConnection& DBConn, const TTableProgress& pCallBack, int UserId,
                                          bool TableExist) {
    LastError.clear();
    db::Connection* conn = DBConn.Connection();
    const std::string temp = GenFilename(".Temp", true);
    WrittenPictures pictures;
    try {
        if (!conn) throw std::runtime_error("the connection is closed");
        if (!IsPlainName(TableName)) throw std::runtime_error("the table name \"" + TableName + "\" cannot be used");
        CopyStreamToFile(XMLStream, temp, {});
        const TTableFile source = LoadTableFile(temp);
        const std::string folder = PictureFolder(DBConn);

        db::PostScope::run(*conn, [&] {
            db::DataSet target(conn);
            // The condition is never true, so the dataset opens empty and serves only to supply
            // fields for append.
            target.setCommandText("Select * from  " + TableName + " where 1=2");
            target.open();
            db::Field* autoNo = TableExist ? target.findField("AutoNo") : nullptr;
            // Numbers are taken only when the table already existed and has AutoNo. If GetNextID
            // gives 50, the third row (appended 2) gets 52.
            const db::Variant firstNo = autoNo ? DBConn.GetNextID(TableName, "AutoNo", "") : db::Variant();
            db::Field* user = target.findField("User_ID");
            db::Field* cardDate = target.findField("Card_Date");
            db::Field* printCount = target.findField("Print_count");
            std::int64_t appended = 0;
            for (const auto& row : source.Rows) {
                target.append();
                for (std::size_t i = 0; i < source.Columns.size(); ++i) {
                    const TTableFileColumn& column = source.Columns[i];
                    if (column.Type == TTableFileType::Binary) {
                        // Binary bytes are never stored in the column itself. They are saved as a
                        // picture file whose name goes into the text field "<column>_1", and the
                        // bytes are dropped when no such field exists.
                        db::Field* name = TableExist ? target.findField(column.Name + "_1") : nullptr;
                        if (name && IsTextField(*name) && !row[i].isNull())
                            name->setValue(db::Variant(pictures.Save(folder, row[i].str())));
                        continue;
                    }
                    // File columns with no matching field are skipped.
                    if (db::Field* f = target.findField(column.Name)) f->setValue(row[i]);
                }
                // These fixed values are set after the copied ones, so they override what the file
                // holds for AutoNo, User_ID, Card_Date and Print_count.
                if (autoNo && !firstNo.isNull()) autoNo->setValue(db::Variant(firstNo.toInt64() + appended));
                if (user) user->setValue(db::Variant(UserId));
                if (cardDate) {
                    const int today = DateToInt(NowDateTime());
                    // The date is written as a date for a DateTime field and as the DateToInt
                    // number otherwise.
                    cardDate->setValue(cardDate->type() == db::FieldType::DateTime ? db::Variant(IntToDate(today))
                                                                                   : db::Variant(today));
                }
                if (printCount) printCount->setValue(db::Variant(0));
                target.post();
                ++appended;
                if (pCallBack && appended % kProgressEvery == 1) pCallBack(appended);
            }
        });
        // Reached only when run returns without throwing. Otherwise the destructor removes the
        // pictures written so far.
        pictures.Keep();
    } catch (const std::exception& e) {
        LastError = e.what();
    }
    std::error_code ec;
    // The temporary copy is removed on success and on failure alike.
    std::filesystem::remove(temp, ec);
    return LastError.empty();
}
