#include "core/DB_Migration.h"

#include <algorithm>
#include <filesystem>

#include "complib/T11_LetterCode.h"
#include "complib/T11_Text.h"
#include "core/Bill_Days.h"
#include "core/Box_Days.h"
#include "core/Embedded_Default.h"
#include "platform/db/Connection.h"
#include "platform/os/PasswordHash.h"
#include "platform/os/Text.h"

namespace {

constexpr const char* kTempName = "$$KRZ$$Temp$$KRZ$$.db";
constexpr int kAllFeatures = 4095;
constexpr const char* kGroupName = "Administrator";
constexpr const char* kAdminName = "admin";
// The administrator password of a migrated database whose old file has no older user table.
constexpr const char* kFallbackPassword = kFirstAdministrator.Password;

void InsertUser(db::Connection& c, int id, int parent, const std::string& name, const std::string& password) {
    c.execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Features) Values (?, ?, ?, ?, ?)",
              {id, parent, name, os::HashPassword(password), kAllFeatures});
}

void InsertGroup(db::Connection& c, int id) {
    c.execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (?, 0, ?, ?)",
              {id, kGroupName, kAllFeatures});
}

// Copies the old table's rows into the new one, by the columns both have (ignoring case).
void CopyTable(db::Connection& to, const std::string& table, const db::Recordset& rows) {
    std::vector<std::pair<int, std::string>> shared;  // old column index, new column name
    for (const std::string& col : to.columns(table)) {
        const int i = rows.columnIndex(col);
        if (i >= 0) shared.emplace_back(i, col);
    }
    if (shared.empty()) return;
    std::string names, marks;
    for (auto& [i, col] : shared) {
        names += (names.empty() ? "" : ", ") + col;
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    for (const db::Row& row : rows.rows) {
        std::vector<db::Variant> values;
        for (auto& [i, col] : shared) values.push_back(row[i]);
        to.execute(sql, values);
    }
}

}  // namespace

namespace {

// The administrator's stored password of an old file as it stands there: plain in sec_Users
// (user -1), letter-coded or hashed in secUsers.
struct TStoredAdmin {
    bool found = false;
    bool plain = false;
    std::string stored;
};

TStoredAdmin ReadStoredAdmin(TKRZAdoConnection& Controller, const std::string& DBFile,
                             const std::string& AdminUserName) {
    TStoredAdmin out;
    auto conn = Controller.GetAccessADOConnection(DBFile);
    if (!conn) return out;
    try {
        out.plain = conn->hasTable("sec_Users");
        auto rs = out.plain ? conn->query("Select User_pass from sec_Users where User_id=-1")
                            : conn->query("Select User_pass from secUsers where User_name = ?", {AdminUserName});
        out.found = !rs.rows.empty();
        if (out.found) out.stored = rs.rows[0][0].toString();
    } catch (const std::exception&) {
        out = {};
    }
    conn->close();
    return out;
}

}  // namespace

std::string GetAppAdminPasswordForAccessDB(TKRZAdoConnection& Controller, const std::string& DBFile,
                                           const std::string& AdminUserName, bool& Found) {
    const TStoredAdmin admin = ReadStoredAdmin(Controller, DBFile, AdminUserName);
    Found = admin.found;
    if (admin.plain) return admin.stored;
    // A hashed password cannot be read back.
    return os::IsPasswordHash(admin.stored) ? std::string() : DecodeLetterText(admin.stored);
}

bool AppAdminPasswordMatches(TKRZAdoConnection& Controller, const std::string& DBFile, const std::string& AdminUserName,
                             const std::string& Password, bool& Found) {
    const TStoredAdmin admin = ReadStoredAdmin(Controller, DBFile, AdminUserName);
    Found = admin.found;
    if (!Found) return false;
    const std::string typed = os::Trim(Password);
    if (!admin.plain && os::IsPasswordHash(admin.stored))
        return os::VerifyPassword(admin.stored, Password) || os::VerifyPassword(admin.stored, typed);
    return typed == os::Trim(admin.plain ? admin.stored : DecodeLetterText(admin.stored));
}

void FixMigratedDB(db::Connection& AccessConn, db::Connection& SQLConn) {
    if (!AccessConn.hasTable("sec_Users")) {
        // The old file kept its users in the program's own table: they were copied as they
        // are. Only a file without any users gets the fallback administrator.
        if (SQLConn.queryValue("select count(*) from secUsers").toInt() > 0) return;
        InsertGroup(SQLConn, 1);
        InsertUser(SQLConn, 2, 1, kAdminName, kFallbackPassword);
        return;
    }
    SQLConn.execute("Delete from secUsers");
    auto old = AccessConn.query("select * from  sec_Users ");
    // The administrators' group is numbered after the old users. An empty old table would make
    // it 0, and its administrator (Parent_id 0) one more group, so that nobody could log in.
    const int n = std::max(static_cast<int>(old.rows.size()), 1);
    InsertGroup(SQLConn, n);
    InsertUser(SQLConn, n + 1, n, kAdminName, kFirstAdministrator.Password);
    const int id = old.columnIndex("User_id"), name = old.columnIndex("User_name"), pass = old.columnIndex("User_pass");
    if (id < 0 || name < 0) return;
    for (const db::Row& row : old.rows) {
        const int userId = static_cast<int>(row[id].toInt());
        if (userId == n || userId == n + 1) continue;  // the new group and administrator keep their ids
        try {
            SQLConn.savepoint("fix_user");
            InsertUser(SQLConn, userId, n, row[name].toString(), pass >= 0 ? row[pass].toString() : "");
            SQLConn.releaseSavepoint("fix_user");
        } catch (const std::exception&) {
            SQLConn.rollbackToSavepoint("fix_user");  // a row that does not fit is left out
        }
    }
}

bool MigrateAccessToSQL(TKRZAdoConnection& Controller, const TMigrationSink& Sink, const std::string& DatabaseName,
                        bool Persist_Security_Info, const std::string& ServerName, const std::string& SQLUsr,
                        const std::string& SQlpasswrd, const std::string& Filename, const std::string& TempFolder,
                        TMMConnectionSettings& vConnSet) {
    namespace fs = std::filesystem;
    const std::string temp = TempFolder + kTempName;
    std::error_code ec;
    fs::remove(temp, ec);
    fs::copy_file(Filename, temp, ec);
    auto old = Controller.GetAccessADOConnection(Filename);
    if (!old) return false;
    vConnSet.InitUSerData = false;
    if (!Controller.CreateNewSQLServerDatabase(DatabaseName, "", "", Persist_Security_Info, ServerName, SQLUsr,
                                               SQlpasswrd, vConnSet))
        return false;
    auto dropNew = [&] {
        Sink.Log("Droping SQL Database started");
        Controller.DropSQLDB(DatabaseName, Persist_Security_Info, ServerName, SQLUsr, SQlpasswrd);
    };
    auto conn = Controller.GetSQLADOConnection(ServerName, SQLUsr, SQlpasswrd, DatabaseName, Persist_Security_Info);
    if (!conn) {
        dropNew();  // an empty database would otherwise stay on the server
        return false;
    }
    auto deleteTemp = [&] {
        Sink.Log("Deleting Temp Access file started");
        fs::remove(temp, ec);
        Sink.Log("Deleting Temp Access file Completed");
    };
    std::string current;
    try {
        Sink.Log("Migration process started");
        conn->begin(true);
        for (const std::string& table : Controller.FillTableList(*conn)) {
            current = table;
            db::Recordset rows;
            try {
                rows = old->query("select * from  " + table);
            } catch (const std::exception&) {
                continue;  // the old file has no such table
            }
            conn->execute("Delete from " + table);
            Sink.Log("Start Filling table " + table);
            CopyTable(*conn, table, rows);
            Sink.Log("Filling table " + table + " Completed");
        }
        current.clear();
        // The copied vouchers were summed into the boxes' days by the trigger and the old
        // file's rows (if it had them) copied over it: sum them once more from the vouchers.
        RebuildBoxDays(*conn);
        RebuildBillDays(*conn);
        FixMigratedDB(*old, *conn);
        deleteTemp();
        Sink.Log("start Commiting");
        conn->commit();
        Sink.Log("Commiting completed");
        Sink.Info(Controller.RightToLeft ? "تمت عملية نقل البيانات  بنجاح " : "Migration process completed");
        Sink.Log("Migration process completed");
        conn->close();
        return true;
    } catch (const std::exception& e) {
        Sink.Log(e.what());
        Sink.Log("Filling table " + current + " Failled");
        Sink.Log("Process of migration failed");
        Sink.Error(Controller.RightToLeft ? "خطأ عند تحويل قاعدة البيانات، سيتم حذف البيانات المرحلة."
                                          : "Error While Converting Database, Migrated Data will be deleted.");
        if (conn->isOpen()) {
            Sink.Log("start Rollingback");
            if (conn->inTransaction()) conn->rollback();
            Sink.Log("Rollingback completed");
            conn->close();
        }
        deleteTemp();
        old->close();
        dropNew();
        return false;
    }
}
