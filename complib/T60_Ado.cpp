/*
 * Builds SQL for the form datasets and guards their insert, edit and delete steps. Also runs one
 * embedded database connection with look-ups, scripts, per-user options and permissions. A
 * dataset's before-steps throw os::EAbort when a flag or its security component forbids the step;
 * they then refuse posted or related records, and only after that does the base step run. The
 * connection opens on demand through EnsureConnected, which finds the data folder through the ini
 * file. On opening, the connection registers the function of each attached security component. A
 * security component and its connection point at each other, and each side clears the other's link
 * when it is destroyed.
 */
#include "complib/T60_Ado.h"

#include <filesystem>

#include "complib/T11_Base64.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Text.h"
#include "complib/T60.h"
#include "complib/T60_Msg.h"
#include "platform/db/Dialect.h"
#include "platform/db/ScriptSplit.h"
#include "platform/os/Abort.h"
#include "platform/os/IniFile.h"
#include "platform/web/Session.h"

using db::Variant;

namespace {

// A field's value as an SQL literal of the related-rows check and the T60 look-ups: text
// quoted (apostrophes doubled, so a name like O'Brien cannot break the statement),
// Booleans as True/False, numbers as their text. Empty when the type has no literal form.
std::string LiteralOf(const db::Field& f, bool& supported) {
    // Starts true; only the default case clears it.
    supported = true;
    switch (f.type()) {
        case db::FieldType::String:
        case db::FieldType::Memo: return db::quote(f.asString());
        case db::FieldType::Boolean: return f.asBoolean() ? "True" : "False";
        case db::FieldType::Integer:
        case db::FieldType::Smallint:
        case db::FieldType::Tinyint:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
        case db::FieldType::Currency:
        // DateTime yields its plain text without quotes; FieldValueAsString refuses this type
        // separately.
        case db::FieldType::DateTime: return f.asString();
        default: supported = false; return {};
    }
}

double FixedPointSum(const db::DataSet& ds, const std::string& fieldName) {
    // A field missing from the dataset gives 0 instead of reaching sum.
    return ds.findField(fieldName) ? ds.sum(fieldName).toDouble() : 0;
}

// Appends a part the way a list of SQL lines does: the whole text read back ends with a
// line break, and the part is added after it.
void AppendLine(std::string& text, const std::string& part) { text += part + "\n"; }

}  // namespace

// ------------------------------------------------------------------ Tx60ADODataSet

Tx60ADODataSet::~Tx60ADODataSet() {
    // Unregisters the address of security_, so the component keeps no reference into a destroyed
    // dataset.
    if (security_) security_->Unwatch(&security_);
}

void Tx60ADODataSet::Set_Security(Tx60AdoSecurity* s) {
    // The old component is unwatched before the pointer changes, and the new one is watched after,
    // so at most one component holds this address.
    if (security_) security_->Unwatch(&security_);
    security_ = s;
    if (security_) security_->Watch(&security_);
}

void Tx60ADODataSet::BuildSQL() {
    // A blank select leaves the command text unchanged. Example: "Select * From T", "Id>1" and
    // "Name" give "Select * From T Where Id>1 Order By Name".
    if (IsBlank(_SQLSelect)) return;
    std::string sql = _SQLSelect;
    if (!IsBlank(_SQLWhere)) sql += " Where " + _SQLWhere;
    if (!IsBlank(_SQLOrder)) sql += " Order By " + _SQLOrder;
    setCommandText(sql);
}

double Tx60ADODataSet::CalcFieldSum(const std::string& FieldName) const { return FixedPointSum(*this, FieldName); }

Tx60ADODataSet::Check Tx60ADODataSet::CheckRelated() {
    // Returns NotMade, without refusing anything, when the check is not configured, a field type
    // has no literal, or a key value is Null or blank. Otherwise it counts matching rows and
    // refuses the operation if there are any.
    std::string prefix = OwnerName + "." + name();
    if (IsBlank(_CheckSQL)) {
        ShowErrorBox(prefix + ".CheckSQL : not specified !.");
        return Check::NotMade;
    }
    if (IsBlank(_CheckFields)) {
        ShowErrorBox(prefix + ".CheckFields : not specified !.");
        return Check::NotMade;
    }
    std::string fields = _CheckFields, conditions;
    int count = 0;
    // ExtractToken consumes fields; the loop ends at the first empty token, so a trailing ";" or
    // doubled delimiters add no condition.
    for (std::string f = ExtractToken(fields, ";"); !f.empty(); f = ExtractToken(fields, ";")) {
        const db::Field& field = fieldByName(f);
        bool supported;
        std::string value = LiteralOf(field, supported);
        if (!supported) {
            ShowErrorBox(_CheckTable + "." + f + " : unhandled field data type.");
            return Check::NotMade;
        }
        // One Null or blank key value skips the whole check, even after earlier conditions were
        // built.
        if (field.isNull() || IsBlank(field.asString())) return Check::NotMade;
        // With Id = 7 and Code = 'A', "Id;Code" builds "(Id=7) And (Code='A')".
        conditions += (count++ ? " And " : "") + std::string("(") + f + "=" + value + ")";
    }
    // Count stays zero when CheckFields holds only delimiters.
    if (count == 0) {
        ShowErrorBox(prefix + ".CheckFields : incorrect fields.");
        return Check::NotMade;
    }
    // Only the text before the first "." names the table: "Sales.Orders" gives "Sales". With no
    // dot, find returns npos and the whole name is kept.
    std::string table = _CheckTable.substr(0, _CheckTable.find('.'));
    // For example: "Select Count (*) As The_Total_Count From Sales Where ((Id=7) And Exists
    // (<CheckSQL>))".
    std::string sql = "Select Count (*) As The_Total_Count From " + table + " Where (" + conditions + " And Exists (" +
                      _CheckSQL + "))";
    int related = 0;
    try {
        // With no connection the count is zero. A database error is shown and also leaves zero, so
        // the operation goes ahead.
        related = connection() ? connection()->queryValue(sql).toInt() : 0;
    } catch (const db::DbError& e) {
        ShowErrorBox(web::UserErrorText(e, sql + "\r\n"));
    }
    // Any related row refuses the operation with the built-in message pair, in the direction given
    // by OwnerRightToLeft.
    if (related > 0)
        ShowBiErrorAndAbort("لايمكن إلغاء أو تعديل بيانات السجل الحالي لوجود بيانات أخرى مرتبطة به.",
                            "Can't edit or delete current record because there is related data exists.",
                            OwnerRightToLeft);
    return Check::Passed;
}

void Tx60ADODataSet::CheckPosted() {
    // Nothing happens when no posted field is named or the current record's flag is false.
    if (IsBlank(_PostedField) || !fieldByName(_PostedField).asBoolean()) return;
    // The built-in pair applies only when both custom messages are blank; setting either one makes
    // the custom pair the refusal text.
    if (IsBlank(_PostedMsg_a) && IsBlank(_PostedMsg_e))
        ShowBiErrorAndAbort("لايمكن إلغاء أو تعديل بيانات السجل الحالي لأنه مرحل.",
                            "Can't edit or delete record because it is posted.", OwnerRightToLeft);
    ShowBiErrorAndAbort(_PostedMsg_a, _PostedMsg_e, OwnerRightToLeft);
}

void Tx60ADODataSet::doBeforeInsert() {
    // The flag is tested first. Without a security component, the flag alone decides. EAbort is
    // thrown before the base step, so no insert begins.
    if (!_AllowAdd || (security_ && !security_->CanAdd())) throw os::EAbort();
    DataSet::doBeforeInsert();
}

void Tx60ADODataSet::doBeforeEdit() {
    if (!_AllowEdit || (security_ && !security_->CanEdit())) throw os::EAbort();
    // For edit, the posted check runs before the related-rows check.
    CheckPosted();
    if (_CheckMode == cm_Edit || _CheckMode == cm_All) CheckRelated();
    DataSet::doBeforeEdit();
}

void Tx60ADODataSet::doBeforeDelete() {
    if (!_AllowDel || (security_ && !security_->CanDel())) throw os::EAbort();
    // For delete, the order is reversed: the related-rows check, then the posted check, then the
    // confirmation question.
    if (_CheckMode == cm_Delete || _CheckMode == cm_All) CheckRelated();
    CheckPosted();
    if (_ConfirmDel) {
        // The question shows the value of the confirm field for the owner's direction; a blank
        // field name leaves only the fixed prefix.
        std::string question =
            OwnerRightToLeft ? "سيتم إلغاء بيانات السجل الحالي: " +
                                   (IsBlank(_ConfirmFieldA) ? std::string() : fieldByName(_ConfirmFieldA).asString())
                             : "Current record will be deleted: " +
                                   (IsBlank(_ConfirmFieldE) ? std::string() : fieldByName(_ConfirmFieldE).asString());
        if (!SureBox(question, false)) throw os::EAbort();
    }
    DataSet::doBeforeDelete();
}

// ------------------------------------------------------------------ Tx60AdoQuery

void Tx60AdoQuery::BuildSQL() {
    // Unlike the dataset's version, each part ends with a line break: "Select * From T\n Where
    // Id>1\n".
    if (IsBlank(_SQLSelect)) return;
    std::string text;
    AppendLine(text, _SQLSelect);
    if (!IsBlank(_SQLWhere)) AppendLine(text, " Where " + _SQLWhere);
    if (!IsBlank(_SQLOrder)) AppendLine(text, " Order By " + _SQLOrder);
    setCommandText(text);
}

double Tx60AdoQuery::CalcFieldSum(const std::string& FieldName) const { return FixedPointSum(*this, FieldName); }

// ------------------------------------------------------------------ Tx60AdoSecurity

Tx60AdoSecurity::~Tx60AdoSecurity() { SetConnection(nullptr); }

void Tx60AdoSecurity::SetConnection(Tx60AdoConnection* c) {
    // The component leaves its old connection's list before joining the new one, so it is never
    // listed on two connections. Passing nullptr just detaches it.
    if (connection_) std::erase(connection_->SecList, this);
    connection_ = c;
    if (connection_) connection_->SecList.push_back(this);
}

// ------------------------------------------------------------------ Tx60AdoConnection

Tx60AdoConnection::Tx60AdoConnection() = default;

Tx60AdoConnection::~Tx60AdoConnection() {
    // Each listed component's back pointer is cleared, so none refers to this connection after
    // destruction. options_ is released before conn_ because it was opened on conn_.get().
    for (auto* s : SecList) s->connection_ = nullptr;
    options_.reset();
}

// Only the Base64 form is kept in password_; the getter decodes it on each call.
std::string Tx60AdoConnection::_DataPassword() const { return Base64Decode(password_); }
void Tx60AdoConnection::Set_DataPassword(const std::string& plain) { password_ = Base64Encode(plain); }

void Tx60AdoConnection::ShowDbError(const std::exception& e, const std::string& sql) {
    ShowErrorBox(web::UserErrorText(e, sql + "\r\n"));
}

bool Tx60AdoConnection::LocateDataFile(std::string& folder) {
    // The folder is read from the "App" section under identifier_, falling back to AppPath60 +
    // "Data/", and is given a trailing "/".
    folder = os::IniReadString(AppIniFile60, "App", identifier_, AppPath60 + "Data/");
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // While the data file is missing, the chooser is asked for another path, and the folder of the
    // path it returns is tested again. With no chooser, or a cancelled choice, the result is false
    // and the ini is not written.
    while (!std::filesystem::exists(folder + _DatabaseFile)) {
        std::string chosen = folder + _DatabaseFile;
        if (!ChooseDataFile || !ChooseDataFile(chosen)) return false;
        folder = std::filesystem::path(chosen).parent_path().string() + "/";
    }
    // Only a folder that holds the file is stored back in the ini.
    os::IniWriteString(AppIniFile60, "App", identifier_, folder);
    return true;
}

bool Tx60AdoConnection::OpenDatabase() {
    // An open connection skips locating and opening, and just reports true.
    if (!Connected()) {
        std::string folder;
        if (!LocateDataFile(folder)) return false;
        // DataPath is set before opening, so it holds the folder even if opening fails.
        DataPath = folder;
        try {
            // The embedded engine keeps no password of its own: the data password is kept only.
            conn_ = db::Connection::openSqlite(folder + _DatabaseFile);
            // Runs after conn_ is set, because its look-ups go through EnsureConnected and would
            // otherwise try to open the database again.
            RegisterFunctions();
        } catch (const db::DbError& e) {
            ShowErrorBox(web::UserErrorText(e));
        }
    }
    return Connected();
}

bool Tx60AdoConnection::RelocateData() {
    std::string chosen = DataPath + _DatabaseFile;
    if (!ChooseDataFile || !ChooseDataFile(chosen)) return false;
    // The new folder goes into the ini before the connection closes, so OpenDatabase's
    // LocateDataFile reads it back.
    os::IniWriteString(AppIniFile60, "App", identifier_, std::filesystem::path(chosen).parent_path().string() + "/");
    Close();
    return OpenDatabase();
}

void Tx60AdoConnection::Close() {
    // The options dataset is released before the connection it was opened on.
    options_.reset();
    conn_.reset();
}

Variant Tx60AdoConnection::Lookup(const std::string& sql) {
    // The result is 0 when there is no connection, no row, no column, a Null first value, or a
    // database error (which is shown). Otherwise it is the first column of the first row.
    Variant result(0);
    if (!EnsureConnected()) return result;
    try {
        db::Recordset rs = conn_->query(sql);
        if (!rs.rows.empty() && !rs.columns.empty() && !rs.rows[0][0].isNull()) result = rs.rows[0][0];
    } catch (const db::DbError& e) {
        ShowDbError(e, sql);
    }
    return result;
}

Variant Tx60AdoConnection::DLookup(const std::string& TableName, const std::string& FieldName,
                                   const std::string& Criteria) {
    std::string sql = "Select " + FieldName + " From " + TableName;
    // Blank criteria give no Where clause. Example: ("Items", "Price", "Id=3") gives "Select Price
    // From Items Where (Id=3);".
    sql += IsBlank(Criteria) ? ";" : " Where (" + Criteria + ");";
    return Lookup(sql);
}

int Tx60AdoConnection::DCount(const std::string& TableName, const std::string& FieldName, const std::string& Criteria) {
    // Count skips Null values of FieldName; passing "*" counts rows. An empty result or an error
    // gives 0.
    return DLookup(TableName, "Count (" + FieldName + ") As The_Total_Count", Criteria).toInt();
}

int Tx60AdoConnection::DCount(const std::string& TableName, const db::Field& AField) {
    // For example, field Code holding A gives the criteria "(Code = 'A')". A type
    // FieldValueAsString refuses stops here.
    return DCount(TableName, AField.name(), "(" + AField.name() + " = " + FieldValueAsString(AField) + ")");
}

Variant Tx60AdoConnection::DMax(const std::string& T, const std::string& F, const std::string& C) {
    return DLookup(T, "Max (" + F + ") As The_Max_Value", C);
}
Variant Tx60AdoConnection::DMin(const std::string& T, const std::string& F, const std::string& C) {
    return DLookup(T, "Min (" + F + ") As The_Min_Value", C);
}
Variant Tx60AdoConnection::DSum(const std::string& T, const std::string& F, const std::string& C) {
    Variant v = DLookup(T, "Sum (" + F + ") As The_Sum_Amount", C);
    // A result whose text is blank is replaced by the text "0".
    return IsBlank(v.toString()) ? Variant("0") : v;
}
Variant Tx60AdoConnection::DFirst(const std::string& T, const std::string& F, const std::string& C) {
    return DLookup(T, "First (" + F + ") As The_First_Rec", C);
}
Variant Tx60AdoConnection::DLast(const std::string& T, const std::string& F, const std::string& C) {
    return DLookup(T, "Last (" + F + ") As The_Last_Rec", C);
}

bool Tx60AdoConnection::DExist(const std::string& TableName, const db::Field& F, const std::string& Criteria) {
    // An unchanged value returns false without querying, so a record that keeps its own value
    // never counts as existing.
    if (F.value() == F.oldValue()) return false;
    // The select list and From use bracketed names, but the Where clause uses the bare field name.
    std::string sql =
        "Select [" + F.name() + "] From [" + TableName + "] Where (" + F.name() + " = " + FieldValueAsString(F) + ")";
    if (!IsBlank(Criteria)) sql += " And (" + Criteria + ")";
    if (!EnsureConnected()) return false;
    try {
        return !conn_->query(sql).rows.empty();
    } catch (const db::DbError& e) {
        ShowDbError(e, sql);
        return false;
    }
}

bool Tx60AdoConnection::DValid(const std::string& TableName, const std::vector<const db::Field*>& Fields) {
    // An empty list stops in the error box before any SQL is built.
    if (Fields.empty()) ShowErrorBoxAndAbort("DValid error: no specified fields.");
    std::string conditions;
    // Code = 'A' and Year = 2020 give "(Code = 'A') And (Year = 2020)". The result is true when
    // DCount over "*" finds any row.
    for (const db::Field* f : Fields)
        conditions +=
            (conditions.empty() ? "" : " And ") + std::string("(") + f->name() + " = " + FieldValueAsString(*f) + ")";
    return DCount(TableName, "*", conditions) > 0;
}

std::string Tx60AdoConnection::FieldValueAsString(const db::Field& Field) {
    bool supported;
    std::string v = LiteralOf(Field, supported);
    // DateTime has a literal in LiteralOf but is refused here. Any refused type stops in the error
    // box. The method is virtual, so a subclass can change the rules.
    if (!supported || Field.type() == db::FieldType::DateTime)
        ShowErrorBoxAndAbort("FieldValueAsString: Unsupported field data type for (" + Field.name() + ").");
    return v;
}

// Runs one statement. An error is shown with the SQL and gives false.
bool Tx60AdoConnection::ExecSql(const std::string& SQL) {
    if (!EnsureConnected()) return false;
    try {
        conn_->execute(SQL);
        return true;
    } catch (const db::DbError& e) {
        ShowDbError(e, SQL);
        return false;
    }
}

// The script is split into statements, and each one runs in turn. With RollBack, the statements
// share a transaction that is rolled back on error. Without it, statements before the failing one
// stay applied. current keeps the failing statement for the error text.
bool Tx60AdoConnection::Exec(const std::string& SQL, bool RollBack) {
    if (!EnsureConnected()) return false;
    std::string current;
    try {
        if (RollBack) conn_->begin();
        for (const std::string& statement : db::SplitScript(SQL)) {
            current = statement;
            conn_->execute(statement);
        }
        if (RollBack) conn_->commit();
        return true;
    } catch (const db::DbError& e) {
        if (RollBack) conn_->rollback();
        ShowDbError(e, current);
        return false;
    }
}

// The caller owns the returned dataset. nullptr means there was no connection or the open failed.
std::unique_ptr<db::DataSet> Tx60AdoConnection::OpenRecordSet(const std::string& SQL, bool ReadOnly) {
    if (!EnsureConnected()) return nullptr;
    auto ds = std::make_unique<db::DataSet>(conn_.get());
    ds->setCommandText(SQL);
    ds->setReadOnly(ReadOnly);
    try {
        ds->open();
        return ds;
    } catch (const db::DbError& e) {
        const std::string line = "OpenRecordset: " + std::string(e.what()) + "\r\n" + SQL;
        // The failure goes to the current client's log; when that call returns false, it goes to
        // the program log instead.
        if (!web::LogForCurrentClient(web::ClientLog::kFailedQuery, line)) AppendLogLine(line);
        ShowErrorBox(web::UserErrorText(e, "OpenRecordset: " + SQL + "\r\n"));
        return nullptr;
    }
}

bool Tx60AdoConnection::TableExists(const std::string& TableName) {
    try {
        // EnsureConnected may open the database, so this first check can trigger data-file
        // location.
        return EnsureConnected() && conn_->hasTable(TableName);
    } catch (const db::DbError& e) {
        ShowErrorBox(web::UserErrorText(e));
        return false;
    }
}

bool Tx60AdoConnection::FieldExists(const std::string& TableName, const std::string& FieldName) {
    try {
        return EnsureConnected() && conn_->hasColumn(TableName, FieldName);
    } catch (const db::DbError& e) {
        ShowErrorBox(web::UserErrorText(e));
        return false;
    }
}

void Tx60AdoConnection::OpenOptionsTable() {
    // An already active options dataset is reused.
    if (options_ && options_->active()) return;
    if (!EnsureConnected()) return;
    // After an open failure, options_ stays set but inactive, which is why its users test
    // active().
    options_ = std::make_unique<db::DataSet>(conn_.get());
    options_->setCommandText("Select * From " + _TableOptions);
    try {
        options_->open();
    } catch (const db::DbError& e) {
        ShowErrorBox(web::UserErrorText(e, "OpenOptionsTable: "));
    }
}

Variant Tx60AdoConnection::ReadOption(const std::string& OptionName, const Variant& Default, int User_id) {
    OpenOptionsTable();
    // The row is matched on name (ignoring case) and on the user id given as text. Default is
    // returned when there is no row or no usable table.
    if (options_ && options_->active() &&
        options_->locate("Option_name;User_id", {Variant(OptionName), Variant(std::to_string(User_id))},
                         {.caseInsensitive = true}))
        return options_->fieldByName("Option_data").value();
    return Default;
}

void Tx60AdoConnection::SaveOption(const std::string& OptionName, const Variant& OptionData, int User_id) {
    OpenOptionsTable();
    if (!options_ || !options_->active()) return;
    try {
        // An existing row is edited. Otherwise a new row gets both key fields, and in both cases
        // the data is stored as text.
        if (options_->locate("Option_name;User_id", {Variant(OptionName), Variant(std::to_string(User_id))},
                             {.caseInsensitive = true})) {
            options_->edit();
        } else {
            options_->append();
            options_->fieldByName("User_id").setAsInteger(User_id);
            options_->fieldByName("Option_name").setAsString(OptionName);
        }
        options_->fieldByName("Option_data").setAsString(OptionData.toString());
        options_->post();
    } catch (const db::DbError& e) {
        // After an error, a pending edit or append is cancelled, so the dataset is not left in
        // edit mode.
        if (options_->inEditMode()) options_->cancel();
        ShowErrorBox(web::UserErrorText(e));
    }
}

void Tx60AdoConnection::CopyUserOptions(int SourceUserID, int DestUserID) {
    // The destination's existing options are not removed first, unlike CopyUserPerm.
    ExecSql("Insert Into " + _TableOptions + " (User_id, Option_name, Option_data) " + "Select " +
            std::to_string(DestUserID) + ", Option_name, Option_data From " + _TableOptions +
            " Where User_id=" + std::to_string(SourceUserID));
}

void Tx60AdoConnection::CopyUserPerm(int SourceUserID, int DestUserID) {
    // The destination's permissions are deleted first, then the source's rows are copied. Each
    // statement runs separately, without a transaction.
    ExecSql("Delete From " + _TablePerm + " Where User_id=" + std::to_string(DestUserID));
    ExecSql("Insert Into " + _TablePerm + " (User_id, Func_id, Can_open, Can_add, " + "Can_edit, Can_del) Select " +
            std::to_string(DestUserID) + ", Func_id, Can_open, " + "Can_add, Can_edit, Can_del From " + _TablePerm +
            " Where User_id=" + std::to_string(SourceUserID));
}

void Tx60AdoConnection::RegisterFunctions() {
    if (SecList.empty()) return;
    // A Func_id already in the functions table is skipped, so stored rights are never reset. A new
    // one gets its row and full rights for each user with User_id > 0.
    for (Tx60AdoSecurity* s : SecList) {
        std::string id = std::to_string(s->Func_id);
        if (Lookup("Select Count (*) From " + _TableFunctions + " Where Func_id=" + id).toInt() > 0) continue;
        ExecSql("Insert Into " + _TableFunctions + " Values (" + id + ", " + std::to_string(s->Func_type) + ", " +
                db::quote(s->Desc_a()) + ", " + db::quote(s->Desc_e()) + ", " + db::quote(s->Owner()) + ")");
        auto users = OpenRecordSet("Select * From " + _TableUsers + " Where User_id>0", true);
        if (!users) continue;
        for (users->first(); !users->eof(); users->next())
            ExecSql("Insert Into " + _TablePerm + " (User_id, Func_id, Can_open, Can_add, Can_edit, Can_del) Values (" +
                    users->field(0).asString() + ", " + id + ", 1, 1, 1, 1)");
    }
}

void Tx60AdoConnection::ReadPermissions(int User_id) {
    // Components with no row for this user keep their current rights.
    auto rows = OpenRecordSet("Select * From " + _TablePerm + " Where User_id=" + std::to_string(User_id), true);
    if (!rows) return;
    for (rows->first(); !rows->eof(); rows->next()) {
        int func = rows->fieldByName("Func_id").asInteger();
        Tx60AdoSecurity* owner = nullptr;
        // If several components share a Func_id, the last one listed gets the rights.
        for (auto* s : SecList)
            if (s->Func_id == func) owner = s;
        // A Func_id that no listed component claims is removed from both the functions and the
        // permissions tables.
        if (!owner) {
            ExecSql("Delete From " + _TableFunctions + " Where Func_id=" + std::to_string(func));
            ExecSql("Delete From " + _TablePerm + " Where Func_id=" + std::to_string(func));
            continue;
        }
        owner->SetCanOpen(rows->fieldByName("Can_open").asBoolean());
        owner->SetCanAdd(rows->fieldByName("Can_add").asBoolean());
        owner->SetCanEdit(rows->fieldByName("Can_edit").asBoolean());
        owner->SetCanDel(rows->fieldByName("Can_del").asBoolean());
    }
}
