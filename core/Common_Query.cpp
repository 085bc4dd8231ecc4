/*
 * Opens datasets and reads single values and option rows over a database connection, mostly
 * turning failures into a message box, a null result or a default value instead of an exception.
 * SessionConnection gives the main module's connection only while it is connected. OpenClientQuery
 * on a plain dataset does the real work, and the unique_ptr overloads build on it: one creates a
 * missing dataset, OpenServerQuery also drops the dataset when opening fails, and
 * OpenClientDataSet hands back the raw pointer. SelectValue concatenates its statement from the
 * pieces it is given, and SelectMax routes a Max expression through it over the main module's
 * connection. FileToStream is the one helper that throws, when the file cannot be read.
 */
#include "core/Common_Query.h"

#include <exception>
#include <stdexcept>

#include "complib/T11_AdoDB.h"
#include "complib/T11_Text.h"
#include "complib/T60_Ado.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/db/DataSet.h"
#include "platform/db/Dialect.h"
#include "platform/db/Variant.h"
#include "platform/os/Files.h"
#include "platform/web/Session.h"

namespace {

// Gives null both when there is no main module and when its connection is down, so each caller
// needs to test only one pointer before touching a dataset.
Tx11AdoConnection* SessionConnection() {
    TUniMainModule* m = GetMainModule();
    return m && m->Conn.Connected() ? &m->Conn : nullptr;
}

}  // namespace

// A closed connection gives nullptr without a message. An exception from any setup step or from
// open shows the engine's message with the SQL text and gives nullptr, and the half-built dataset
// is destroyed with its unique_ptr, so the caller owns a dataset only when it is open.
std::unique_ptr<db::DataSet> OpenRecordset(Tx11AdoConnection& Connection, const std::string& SQL, bool ReadOnly) {
    if (!Connection.Connected()) return nullptr;
    try {
        auto ds = std::make_unique<db::DataSet>();
        ds->setConnection(Connection.Connection());
        ds->setCommandText(SQL);
        ds->setReadOnly(ReadOnly);
        ds->open();
        return ds;
    } catch (const std::exception& e) {
        ShowMsgOn(nullptr, web::UserErrorText(e, "OpenRecordset: " + SQL + "\r\n"));
        return nullptr;
    }
}

// Setup and open sit in separate try blocks so a setup failure shows only the engine's message,
// while an open failure also shows the statement. close comes first so a dataset already open on
// another statement can take the new command text.
bool OpenClientQuery(db::DataSet& DataSet, const std::string& SQL, bool ReadOnly) {
    Tx11AdoConnection* conn = SessionConnection();
    if (!conn) return false;
    try {
        DataSet.close();
        DataSet.setConnection(conn->Connection());
        DataSet.setCommandText(SQL);
        DataSet.setReadOnly(ReadOnly);
    } catch (const std::exception& e) {
        ShowMsgOn(nullptr, web::UserErrorText(e));
        return false;
    }
    try {
        DataSet.open();
        return true;
    } catch (const std::exception& e) {
        ShowMsgOn(nullptr, web::UserErrorText(e, SQL + "\r\n"));
        return false;
    }
}

// The connection is checked before anything is created, so no dataset is made while disconnected;
// an existing dataset is reused as it is.
bool OpenClientQuery(std::unique_ptr<Tx60ADODataSet>& DataSet, const std::string& SQL, bool ReadOnly) {
    if (!SessionConnection()) return false;
    if (!DataSet) DataSet = std::make_unique<Tx60ADODataSet>();
    return OpenClientQuery(*DataSet, SQL, ReadOnly);
}

// Differs from OpenClientQuery only on failure: the dataset is reset, so the caller sees null and
// the next call builds a fresh one.
bool OpenServerQuery(std::unique_ptr<Tx60ADODataSet>& DataSet, const std::string& SQL, bool ReadOnly) {
    if (!SessionConnection()) return false;
    if (OpenClientQuery(DataSet, SQL, ReadOnly)) return true;
    DataSet.reset();
    return false;
}

// Null both for a closed connection and for a failed open; in the second case DataSet has also
// been reset.
Tx60ADODataSet* OpenClientDataSet(std::unique_ptr<Tx60ADODataSet>& DataSet, const std::string& SQL, bool ReadOnly) {
    return OpenServerQuery(DataSet, SQL, ReadOnly) ? DataSet.get() : nullptr;
}

// The file's bytes come back as a string buffer; a read failure is the one case here that throws
// instead of showing a box.
std::string FileToStream(const std::string& FileName) {
    std::string content;
    if (!os::ReadWholeFile(FileName, content)) throw std::runtime_error("cannot read the file " + FileName);
    return content;
}

void SelectValue(Tx11AdoConnection& Connection, const std::string& TableName, const std::string& Expression,
                 db::Variant& Value, const std::string& Criteria) {
    // Value becomes 0 before anything else, so a closed connection, an exception or a Null result
    // all leave 0. For example, TableName "Bills", Expression "Count(*)" and Criteria
    // "Branch_id=3" give "Select Count(*) From Bills Where (Branch_id=3)".
    Value = db::Variant(0);
    if (!Connection.Connected()) return;
    std::string sql = "Select " + Expression + " From " + TableName;
    // The criteria go inside parentheses so an Or inside them stays grouped.
    if (!IsBlank(Criteria)) sql += " Where (" + Criteria + ")";
    try {
        db::Variant v = Connection.Connection()->queryValue(sql);
        // A Null result, such as a Max over no rows, keeps the 0 set above. Exceptions are dropped
        // without a message.
        if (!v.isNull()) Value = v;
    } catch (const std::exception&) {
    }
}

void SelectMax(const std::string& TableName, const std::string& FieldName, const std::string& Criteria,
               db::Variant& Value) {
    // Value is 0 even when there is no main module, because SelectValue is then not called. For
    // example, FieldName "Bill_no" asks for "Max (Bill_no) As The_Max_Value".
    Value = db::Variant(0);
    if (TUniMainModule* m = GetMainModule())
        SelectValue(m->Conn, TableName, "Max (" + FieldName + ") As The_Max_Value", Value, Criteria);
}

// refresh runs before locate so the key is searched among the re-read rows. An exception from
// either step is swallowed, so a failed locate leaves the cursor wherever refresh put it.
void RefreshAndLocate(db::DataSet& DataSet, const std::string& KeyFields, const db::Variant& KeyValue) {
    try {
        DataSet.refresh();
        DataSet.locate(KeyFields, KeyValue);
    } catch (const std::exception&) {
    }
}

// Ignores all its arguments and gives true, so callers always go on.
bool AfterDataChange(db::DataSet&, const std::string&, bool) { return true; }

bool AddPersistentField(db::DataSet& DataSet, const std::string&, const std::string& FieldName, int Size,
                        const std::string& AltClass, const std::string& FieldClass) {
    struct ClassType {
        const char* name;
        db::FieldType type;
        bool sized;
    };
    static constexpr ClassType kClasses[] = {
        {"TWideStringField", db::FieldType::String, true}, {"TStringField", db::FieldType::String, true},
        {"TMemoField", db::FieldType::Memo, false},        {"TWideMemoField", db::FieldType::Memo, false},
        {"TWordField", db::FieldType::Integer, false},     {"TSmallintField", db::FieldType::Smallint, false},
        {"TBooleanField", db::FieldType::Boolean, false},  {"TIntegerField", db::FieldType::Integer, false},
    };
    // A non-empty AltClass takes precedence over FieldClass.
    const std::string& cls = AltClass.empty() ? FieldClass : AltClass;
    // The first table entry whose name matches under db::SameText adds the field. Only the two
    // string classes pass Size, and the others pass 0. For example, "TStringField" with Size 40
    // adds a String field of size 40. An unmatched class adds nothing, yet the result is still
    // true.
    for (const ClassType& c : kClasses)
        if (db::SameText(cls, c.name)) {
            DataSet.addField(FieldName, c.type, c.sized ? Size : 0);
            break;
        }
    return true;
}

std::string ReadOption(Tx11AdoConnection& Connection, const std::string& OptionName, const std::string& Default,
                       int UserId) {
    if (!Connection.Connected()) return Default;
    // Option names compare ignoring case on both engines, whatever the column's collation.
    const std::string where =
        " Where User_id=" + std::to_string(UserId) + " And Lower(Option_name)=" + db::quote(db::LowerText(OptionName));
    try {
        db::Recordset rs = Connection.Connection()->query("Select Option_data From Options" + where);
        // Only Option_data is selected, so the first cell of the first row is the option's text.
        if (!rs.rows.empty()) return rs.rows.front().front().toString();
        // The new row keeps the name in its given letter case, not lowered; the lookup above still
        // finds it through Lower. Default is returned after the insert.
        Connection.Connection()->execute("Insert Into Options (User_id, Option_name, Option_data) Values (" +
                                         std::to_string(UserId) + ", " + db::quote(OptionName) + ", " +
                                         db::quote(Default) + ")");
    } catch (const std::exception& e) {
        // A failure of either the select or the insert shows a box and falls through to return
        // Default.
        ShowMsgOn(nullptr, web::UserErrorText(e, "OpenOptionsTable: "));
    }
    return Default;
}
