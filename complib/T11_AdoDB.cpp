/*
 * Implements the session connection and the older dataset. Connect, Open, Adopt and Close manage
 * the engine connection and a count of users. The one-value helpers build a SELECT through
 * DLookup, catch engine errors into ErrorMessage and ErrorUserText, and return a fallback value.
 * GetNextID combines NumberingKind with DMax to propose the next key. The settings dataset dbOpt_
 * is bound to conn_, so it is dropped whenever the connection goes.
 */
#include "complib/T11_AdoDB.h"

#include <charconv>

#include "complib/T11_Msg.h"
#include "complib/T11_Text.h"
#include "platform/db/DbError.h"
#include "platform/db/ScriptSplit.h"
#include "platform/os/Abort.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Session.h"

using db::Variant;

namespace {

// Leading spaces are skipped because from_chars does not accept them; text that is not a number
// leaves d at 0.
double TextToFloat(const std::string& text) {
    double d = 0;
    std::string t = text;
    t.erase(0, t.find_first_not_of(' '));
    std::from_chars(t.data(), t.data() + t.size(), d);
    return d;
}

// Whether the table's column numbers itself (SQLite AUTOINCREMENT, which only the single
// INTEGER PRIMARY KEY column can carry; PostgreSQL identity or serial).
bool IsAutoIncrementColumn(db::Connection& conn, const std::string& table, const std::string& column) {
    // On SQLite, AUTOINCREMENT in the table's CREATE text together with the column being a primary
    // key column counts as self-numbering; on PostgreSQL, an identity column or a nextval default
    // does, with names lowered to match how unquoted identifiers are stored.
    const std::string sql =
        conn.engine() == db::Engine::Sqlite
            ? "SELECT (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE) "
              "LIKE '%AUTOINCREMENT%' "
              "AND EXISTS (SELECT 1 FROM pragma_table_info(?) WHERE pk > 0 AND name = ? COLLATE NOCASE)"
            : "SELECT EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
              "AND table_name = lower(?) AND column_name = lower(?) "
              "AND (is_identity = 'YES' OR column_default LIKE 'nextval(%'))";
    const std::vector<Variant> params = conn.engine() == db::Engine::Sqlite
                                            ? std::vector<Variant>{Variant(table), Variant(table), Variant(column)}
                                            : std::vector<Variant>{Variant(table), Variant(column)};
    const db::Recordset rs = conn.query(sql, params);
    // A query that returns no row counts as not self-numbering.
    return !rs.rows.empty() && rs.rows[0][0].toBool();
}

}  // namespace

std::string IncrementTextKey(const std::string& M) {
    // A key not ending in a digit just gets a 1 appended, so "A" gives "A1".
    if (M.empty() || M.back() < '0' || M.back() > '9') return M + "1";
    std::string r = M;
    std::size_t start = r.size();
    while (start > 0 && r[start - 1] >= '0' && r[start - 1] <= '9') --start;
    std::size_t i = r.size();
    // For "A19" the digit run starts at index 1: the 9 becomes 0 and carries, then the 1 becomes
    // 2, giving "A20".
    while (i > start) {
        --i;
        if (r[i] < '9') {
            ++r[i];
            return r;
        }
        r[i] = '0';
    }
    // Every digit carried, as in "99" -> "00", so a 1 goes in front of the run, giving "100".
    r.insert(r.begin() + static_cast<long>(start), '1');
    return r;
}

// ------------------------------------------------------------------ Tx11AdoConnection

Tx11AdoConnection::Tx11AdoConnection() = default;

Tx11AdoConnection::~Tx11AdoConnection() {
    dbOpt_.reset();  // the settings dataset goes before the engine connection it is bound to
}

bool Tx11AdoConnection::Connected() const { return conn_ && conn_->isOpen(); }

void Tx11AdoConnection::DoConnect() { ++totalUsers_; }

// The user count never drops below zero, however many disconnects arrive.
void Tx11AdoConnection::DoDisconnect() {
    if (totalUsers_ > 0) --totalUsers_;
}

// When already open, nothing is reopened and no user is counted here.
void Tx11AdoConnection::Connect() {
    if (Connected()) return;
    // The open calls raise on refusal, in which case DoConnect is not reached and the user count
    // is unchanged.
    if (target_.Engine == db::Engine::Sqlite) conn_ = db::Connection::openSqlite(target_.DatabaseFile);
    else conn_ = db::Connection::openPostgres(target_.ServerParams);
    DoConnect();
}

void Tx11AdoConnection::Adopt(std::unique_ptr<db::Connection> connection) {
    // Any previous engine connection and its settings dataset are dropped first; the target's
    // engine is then taken from the adopted connection so Engine() reports it.
    Close();
    target_.Engine = connection->engine();
    conn_ = std::move(connection);
    DoConnect();
}

void Tx11AdoConnection::Open() {
    // Opening an already open connection only counts one more user; Connect then returns at once.
    if (Connected()) ++totalUsers_;
    Connect();
}

void Tx11AdoConnection::Open(const std::string& userID, const std::string& password) {
    if (Connected()) {
        ++totalUsers_;
        return;
    }
    // Earlier user and password pairs are removed so each appears once; a SQLite target ignores
    // the credentials.
    if (target_.Engine == db::Engine::Postgres) {
        auto& p = target_.ServerParams;
        std::erase_if(p, [](auto& kv) { return kv.first == "user" || kv.first == "password"; });
        p.emplace_back("user", userID);
        p.emplace_back("password", password);
    }
    Connect();
}

void Tx11AdoConnection::Close() {
    if (!conn_) return;
    // The settings dataset is dropped before the engine connection, as in the destructor.
    dbOpt_.reset();
    conn_.reset();
    DoDisconnect();
}

void Tx11AdoConnection::SetConnected(bool value) {
    if (Connected()) ++totalUsers_;
    if (value) Connect();
    else Close();
}

Variant Tx11AdoConnection::DLookup(const std::string& TableName, const std::string& FieldName,
                                   const std::string& Criteria) {
    // While closed the result is an empty Variant, not 0.
    if (!Connected()) return Variant();
    // Starting at 0 means no row, no column, a null value or a failed statement all yield 0, the
    // last after recording the error.
    Variant result(0);
    std::string sql = "Select " + FieldName + " From " + TableName;
    if (!IsBlank(Criteria)) sql += " Where (" + Criteria + ")";
    try {
        db::Recordset rs = conn_->query(sql);
        if (!rs.rows.empty() && !rs.columns.empty() && !rs.rows[0][0].isNull()) result = std::move(rs.rows[0][0]);
    } catch (const db::DbError& e) {
        ErrorMessage = e.what();
        ErrorUserText = web::UserErrorText(e);
    }
    return result;
}

Variant Tx11AdoConnection::Aggregate(const std::string& TableName, const std::string& expression,
                                     const std::string& Criteria) {
    return DLookup(TableName, expression, Criteria);
}

int Tx11AdoConnection::DCount(const std::string& TableName, const std::string& Criteria) {
    Variant v = Aggregate(TableName, "Count (*) As The_Total_Count", Criteria);
    try {
        // A value toInt rejects counts as 0.
        return v.toInt();
    } catch (const db::VariantError&) {
        return 0;
    }
}

Variant Tx11AdoConnection::DSum(const std::string& TableName, const std::string& FieldName,
                                const std::string& Criteria) {
    Variant v = Aggregate(TableName, "Sum (" + FieldName + ") As The_Sum_Amount", Criteria);
    // A blank result is replaced by the text "0".
    if (IsBlank(v.toString())) return Variant("0");
    // Sums of money come back from the embedded engine as binary floating point.
    if (v.type() == db::VariantType::Double) {
        try {
            // A double sum is returned as Money; when it is too large for Money, the double itself
            // is returned.
            return Variant(db::Money::fromDouble(v.toDouble()));
        } catch (const db::MoneyOverflow&) {
        }
    }
    return v;
}

Variant Tx11AdoConnection::DMax(const std::string& TableName, const std::string& FieldName,
                                const std::string& Criteria) {
    return Aggregate(TableName, "Max (" + FieldName + ") As The_Max_Value", Criteria);
}

Variant Tx11AdoConnection::DMin(const std::string& TableName, const std::string& FieldName,
                                const std::string& Criteria) {
    return Aggregate(TableName, "Min (" + FieldName + ") As The_Min_Value", Criteria);
}

bool Tx11AdoConnection::DLookup(const std::string& pSqlSelect, std::vector<Variant>& pData) {
    // Every output slot is cleared first, so on any false return the caller sees empty values.
    for (auto& v : pData) v = Variant();
    auto ds = OpenRecordSet(pSqlSelect, true);
    if (!ds || ds->isEmpty()) return false;
    // The statement's column count must equal pData's size; on a mismatch the error is shown and
    // nothing is copied.
    if (ds->fieldCount() != static_cast<int>(pData.size())) {
        ShowError("DLookup: number of fields not the same as output array.");
        return false;
    }
    for (int i = 0; i < ds->fieldCount(); ++i) pData[static_cast<std::size_t>(i)] = ds->field(i).value();
    return true;
}

std::string Tx11AdoConnection::NameLookup(const std::string& TableName, const std::string& Criteria, bool rightToLeft,
                                          const std::string& ArabicField, const std::string& EnglishField) {
    const std::string& field = rightToLeft ? ArabicField : EnglishField;
    // A missing column is reported through ShowErrorAndAbort before any lookup runs.
    if (!FieldExists(TableName, field))
        ShowErrorAndAbort(BiText("ربما أحد أو كلا الحقلين [Name_a] و [Name_e] غير موجود.",
                                 "Either [Name_a] or [Name_e] field doesn't exist."));
    std::string name = DLookup(TableName, field, Criteria).toString();
    // DLookup's 0 for no row becomes an empty name.
    return name == "0" ? std::string() : name;
}

// The kind of a numbered column. The program's own tables say it in the catalog (none of
// their columns numbers itself); any other table is asked of the engine: a probe that reads no
// row (its failure reaches the caller), and whether the column numbers itself.
db::ValueKind Tx11AdoConnection::NumberingKind(const std::string& TableName, const std::string& FieldName) {
    // Catalog kinds: integer types give Int, text types String, Money gives Currency and Float
    // gives Double; anything else is Unknown, which GetNextID refuses.
    if (const db::CatalogTable* t = db::GlobalCatalog().table(TableName))
        if (const db::CatalogColumn* c = t->column(FieldName)) {
            switch (c->type) {
                case db::ColumnType::Integer:
                case db::ColumnType::Smallint:
                case db::ColumnType::Tinyint: return db::ValueKind::Int;
                case db::ColumnType::Varchar:
                case db::ColumnType::Text: return db::ValueKind::String;
                case db::ColumnType::Money: return db::ValueKind::Currency;
                case db::ColumnType::Float: return db::ValueKind::Double;
                default: return db::ValueKind::Unknown;
            }
        }
    // WHERE 1 = 0 returns no row but still reports the columns and their kinds; a field not found
    // gives Unknown.
    db::Recordset probe = conn_->query("SELECT * FROM " + TableName + " WHERE 1 = 0");
    int index = probe.columnIndex(FieldName);
    db::ValueKind kind = index < 0 ? db::ValueKind::Unknown : probe.columns[static_cast<std::size_t>(index)].kind;
    // A self-numbering integer column becomes Unknown, so GetNextID proposes no key for it.
    if (kind == db::ValueKind::Int && IsAutoIncrementColumn(*conn_, TableName, FieldName))
        kind = db::ValueKind::Unknown;
    return kind;
}

Variant Tx11AdoConnection::GetNextID(const std::string& TableName, const std::string& FieldName,
                                     const std::string& Criteria) {
    if (!Connected()) return Variant();
    db::ValueKind kind = NumberingKind(TableName, FieldName);
    std::string M = DMax(TableName, FieldName, Criteria).toString();
    // An empty maximum is taken as "0", so a text key starts at "1" and a number at 1.
    if (M.empty()) M = "0";
    switch (kind) {
        case db::ValueKind::String: return Variant(IncrementTextKey(M));
        case db::ValueKind::Int:
        case db::ValueKind::Double:
        // Numeric keys come back as a double: a maximum of 41 gives 42.
        case db::ValueKind::Currency: return Variant(TextToFloat(M) + 1);
        default: ShowError("GetNextID error: Unsupported field data type."); return Variant();
    }
}

void Tx11AdoConnection::ClearError() {
    ErrorMessage.clear();
    ErrorUserText.clear();
}

std::string Tx11AdoConnection::FailureUserText() const {
    if (!ErrorUserText.empty()) return ErrorUserText;
    const web::Session* s = web::CurrentSession();
    // With no user text recorded, a DbError is built only to look up the shown text. It carries an
    // SQL state only while the connection is closed, and the text follows the session's direction.
    return web::ShownErrorText(db::DbError("", Connected() ? "" : "08003"), s && s->RightToLeft());
}

bool Tx11AdoConnection::Exec(const std::string& SQL) {
    if (!Connected()) return false;
    // Each statement runs on its own; at the first failure the error is kept and the rest are
    // skipped, while the statements before it have already run.
    for (const std::string& statement : db::SplitScript(SQL)) {
        try {
            conn_->execute(statement);
        } catch (const db::DbError& e) {
            ErrorMessage = e.what();
            ErrorUserText = web::UserErrorText(e);
            return false;
        }
    }
    return true;
}

std::unique_ptr<db::DataSet> Tx11AdoConnection::OpenRecordSet(const std::string& SQL, bool Readonly) {
    if (!Connected()) return nullptr;
    auto ds = std::make_unique<db::DataSet>(conn_.get());
    ds->setCommandText(SQL);
    ds->setReadOnly(Readonly);
    try {
        ds->open();
    } catch (const db::DbError& e) {
        // The statement text is added to the logged message but not to the user text.
        ErrorMessage = std::string(e.what()) + "\r\n" + SQL;
        ErrorUserText = web::UserErrorText(e);
        return nullptr;
    }
    return ds;
}

bool Tx11AdoConnection::TableExists(const std::string& TableName) {
    if (!Connected()) return false;
    try {
        return conn_->hasTable(TableName);
    } catch (const db::DbError& e) {
        ErrorMessage = e.what();
        ErrorUserText = web::UserErrorText(e);
        return false;
    }
}

bool Tx11AdoConnection::FieldExists(const std::string& TableName, const std::string& FieldName) {
    if (!Connected()) return false;
    try {
        return conn_->hasColumn(TableName, FieldName);
    } catch (const db::DbError& e) {
        ErrorMessage = e.what();
        ErrorUserText = web::UserErrorText(e);
        return false;
    }
}

void Tx11AdoConnection::OpenSettingsTable() {
    try {
        // An open settings dataset still bound to a connection is reused and re-read instead of
        // being opened again.
        if (dbOpt_ && dbOpt_->active() && dbOpt_->connection()) {
            dbOpt_->refresh();  // the rows are read afresh: other sessions write them too
            return;
        }
        dbOpt_ = std::make_unique<db::DataSet>(conn_.get());
        dbOpt_->setName("dbOpt");
        dbOpt_->setCommandText("Select * From Settings");
        dbOpt_->open();
    } catch (const std::exception& e) {
        // Failures are not raised: the line goes to the client's failed-query log, or to TraceLog
        // when that log does not take it.
        const std::string line = "ERROR: " + Name + ".OpenSettingsTable" + "\r\n" + e.what();
        if (!web::LogForCurrentClient(web::ClientLog::kFailedQuery, line)) TraceLog(line);
    }
}

Variant Tx11AdoConnection::ReadSetting(int Setting_id, const Variant& PDefault) {
    Variant result = PDefault;
    if (!Connected()) return result;
    OpenSettingsTable();
    // A missing setting is created with an empty name and the default as its value, so the next
    // read finds the row.
    if (dbOpt_->locate("Setting_id", Variant(Setting_id))) result = dbOpt_->fieldByName("Setting_value").value();
    else SaveSetting(Setting_id, "", PDefault);
    // A stored null or empty text also yields the default.
    if (result.isNull() || result.toString().empty()) result = PDefault;
    return result;
}

void Tx11AdoConnection::SaveSetting(int Setting_id, const std::string& SettingName, const Variant& Value) {
    OpenSettingsTable();
    if (dbOpt_->locate("Setting_id", Variant(Setting_id))) {
        dbOpt_->edit();
    } else {
        dbOpt_->append();
        dbOpt_->fieldByName("Setting_id").setAsInteger(Setting_id);
        dbOpt_->fieldByName("Setting_name").setAsString(SettingName);
    }
    // A row saved earlier without a name, such as one ReadSetting created, takes SettingName at a
    // later save.
    if (dbOpt_->fieldByName("Setting_name").asString().empty())
        dbOpt_->fieldByName("Setting_name").setAsString(SettingName);
    // Every value is stored as text.
    dbOpt_->fieldByName("Setting_value").setAsString(Value.toString());
    dbOpt_->post();
}

void Tx11AdoConnection::Refresh() {
    if (!conn_) return;
    auto datasets = conn_->dataSets();
    for (db::DataSet* ds : datasets) {
        // Only datasets in browse state are re-read, so a record being edited or inserted is left
        // as it is.
        if (ds->state() != db::DataSetState::Browse) continue;
        try {
            ds->refresh();
        } catch (const std::exception&) {
            // one dataset's failure does not stop the others
        }
    }
}

// ------------------------------------------------------------------ Tx11AdoDataSet

std::string Tx11AdoDataSet::Text(int id) const {
    // Without FormText, every message id gives this fixed text.
    if (FormText) return FormText(id);
    return "Can't find Tx11Form component in the form!.";
}

void Tx11AdoDataSet::CheckLocked() {
    // A true value in the lock field stops the edit or delete through ShowErrorAndAbort, showing
    // the message numbered _LockedMsgID.
    if (!IsBlank(_LockedField) && fieldByName(_LockedField).asBoolean()) ShowErrorAndAbort(Text(_LockedMsgID));
}

void Tx11AdoDataSet::doBeforeDelete() {
    // Throwing EAbort cancels the delete without a message when deletes are not allowed; a
    // declined confirmation does the same.
    if (!_AllowDelete) throw os::EAbort();
    CheckLocked();
    if (_ConfirmDel && !Sure(Text(_ConfirmMsgID), false)) throw os::EAbort();
    DataSet::doBeforeDelete();
}

void Tx11AdoDataSet::doBeforeEdit() {
    CheckLocked();
    DataSet::doBeforeEdit();
}

void Tx11AdoDataSet::doBeforeInsert() {
    // A disallowed insert is cancelled quietly through EAbort.
    if (!_AllowInsert) throw os::EAbort();
    DataSet::doBeforeInsert();
}

void Tx11AdoDataSet::ApplyValue(const std::string& pFieldName, const Variant& pValue) {
    // A read-only or empty dataset is left untouched.
    if (readOnly() || isEmpty()) return;
    int remembered = recNo();
    disableControls();
    try {
        // Each record goes through edit and post, so the lock check in doBeforeEdit runs per
        // record; an abort there cancels the pending edit and ends the walk without a message.
        for (first(); !eof(); next()) {
            edit();
            fieldByName(pFieldName).setValue(pValue);
            post();
        }
    } catch (const os::EAbort&) {
        if (inEditMode()) cancel();
    } catch (const std::exception& e) {
        // Any other error cancels the pending edit and is shown with the field and value, ending
        // the walk.
        if (inEditMode()) cancel();
        ShowError(name() + ".ApplyValue('" + pFieldName + "', '" + pValue.toString() + "')\r\n" +
                  web::UserErrorText(e));
    }
    // The cursor returns to the remembered record number and controls are re-enabled on every
    // path.
    setRecNo(remembered);
    enableControls();
}

double Tx11AdoDataSet::Sum(const std::string& pFieldName) const {
    // A field the dataset does not have sums to 0.
    return findField(pFieldName) ? sum(pFieldName).toDouble() : 0;
}
