/*
 * Connects the application to its configured database, either an embedded SQLite file or a
 * PostgreSQL server, and creates new databases of either kind. DoConnectDB reads the data source
 * name from the INI file, loads its settings and calls OpenMainModuleSpecificConnection. That call
 * opens through OpenSettings, sorts failures into Full, Unreachable or Unusable with
 * ClassifyOpenFailure, and hands a working connection to Host. The globals DBType, IsAccess,
 * SQLTrueValue and SQLFalseValue mirror the engine: SetEngineMirrors sets them after each
 * successful open, and InitAppDBType also sets them at start-up. Creation runs the schema script,
 * plus the admin rows when asked, in one transaction, and on failure it removes the new file or
 * drops the new database.
 */
#include "core/DBConnectionModule.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "complib/T11_Text.h"
#include "core/SQLComments.h"
#include "core/SchemaScript.h"
#include "core/Upgrade_Form.h"
#include "platform/db/Dialect.h"
#include "platform/db/PgIdlePool.h"
#include "platform/os/PasswordHash.h"
#include "platform/web/ErrorText.h"

// Engine mirrors read elsewhere; in this file only SetEngineMirrors and InitAppDBType change them.
int DBType = 0;
bool IsAccess = false;
int SQLTrueValue = 0;
int SQLFalseValue = 0;

namespace {

const char* const kCrLf = "\r\n";
// CREATE and DROP DATABASE are sent over a connection to this database, because PostgreSQL cannot
// drop the database a session is connected to.
const char* const kMaintenanceDatabase = "postgres";

// Paired texts go to Text as (Arabic, English), which picks one by the session's direction.
const std::string kConnectErrorA = "خطأ فى الإتصال بقاعدة البيانات.";
const std::string kConnectErrorE = "Error in Datbase Connecttion.";
const std::string kNewConnA = "انشاء اتصال جديد";
const std::string kNewConnE = "Create new connection ";
const std::string kCreateErrorA = "خطأ عند إنشاء قاعدة البيانات.";
const std::string kCreateErrorE = "Error While Creating Database.";
const std::string kNoAuthorityA =
    std::string("خادم قاعدة البيانات لا يمنح هذا المستخدم صلاحية إنشاء أو حذف قواعد البيانات") + kCrLf +
    "، لحل المشكلة امنح المستخدم صلاحية CREATEDB أو استخدم حساب مدير الخادم";
const std::string kNoAuthorityE =
    std::string("The database server gives this login no authority to create or drop databases, ") + kCrLf +
    "To solve this problem give the login the CREATEDB right (ALTER ROLE ... CREATEDB) "
    "or use the server's administrator login";
const std::string kDropErrorA = "لا توجد صلاحية لحذف قاعدة بيانات الإس كيو إل.برجاء إخبار مدير النظام لحذفها.";
const std::string kDropErrorE =
    "No Authority to Delete the MS SQL Server Database,Please tell Administrator to delete it Manualy.";
const std::string kAttachA = "ربط ملفات قاعدة البيانات غير متاح.";
const std::string kAttachE = "Attaching database files is not available.";
const std::string kNotAvailableA = "هذه العملية غير متاحة.";
const std::string kNotAvailableE = "This operation is not available.";
const std::string kFileExistsA = "ملف قاعدة البيانات موجود بالفعل: ";
const std::string kFileExistsE = "The database file exists already: ";

// Compared with the error's SQLSTATE to add the CREATEDB hint to creation failures and to the drop
// log.
const char* const kSqlStateNoAuthority = "42501";

std::string SqlState(const std::exception& e) {
    auto* d = dynamic_cast<const db::DbError*>(&e);
    // Exceptions that are not db::DbError give the empty text, which matches no code.
    return d ? d->sqlState() : std::string();
}

// A database name that can stand as a file name in its folder (never a path elsewhere) and as
// a server database name (which the server would silently cut after 63 bytes).
bool UsableDatabaseName(const std::string& name) {
    if (IsBlank(name) || name.size() > 63 || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7f) return false;
    return true;
}

const std::string kBadNameA = "اسم قاعدة البيانات غير صالح: ";
const std::string kBadNameE = "The database name cannot be used: ";

void SetEngineMirrors(bool embedded) {
    IsAccess = embedded;
    // Embedded gives DBType 1 and true as -1; server gives DBType 2 and true as 1; false is 0 for
    // both.
    DBType = embedded ? 1 : 2;
    SQLTrueValue = embedded ? -1 : 1;
    SQLFalseValue = 0;
}

void RemoveEmbeddedFiles(const std::string& file) {
    // Also removes the WAL, shared-memory and journal side files SQLite may leave. Missing files
    // are ignored, since remove's results are not checked.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((file + suffix).c_str());
}

}  // namespace

db::ConnectionParams ServerConnectionParams(const std::string& ServerName, const std::string& SQLUsr,
                                            const std::string& SQlpasswrd, const std::string& DBName,
                                            bool Persist_Security_Info) {
    std::string host = ServerName, port;
    // For example, "[::1]:5433" gives host "::1" and port "5433", and "db1:5432" gives host "db1"
    // and port "5432". A bare IPv6 address such as "::1" holds several colons, so it all stays
    // host.
    if (!host.empty() && host.front() == '[') {  // [v6-address]:port
        auto close = host.find(']');
        if (close != std::string::npos) {
            // At least one character must follow "]:" for a port, so "[::1]:" gives no port.
            // Without "]", the text, bracket included, stays the host.
            if (close + 2 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
            host = host.substr(1, close - 1);
        }
    } else if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    db::ConnectionParams p;
    // An empty host or port adds no key, leaving libpq's defaults to apply.
    if (!host.empty()) p.emplace_back("host", host);
    if (!port.empty()) p.emplace_back("port", port);
    p.emplace_back("dbname", DBName);
    // With Persist_Security_Info, user and password are left out, so libpq takes them from its
    // environment and password file.
    if (!Persist_Security_Info) {
        p.emplace_back("user", SQLUsr);
        p.emplace_back("password", SQlpasswrd);
    }
    // libpq reads connect_timeout in seconds, so an unanswered connect fails after 10.
    p.emplace_back("connect_timeout", "10");
    // A flow that goes silent (the server's machine lost power, a router dropped it) is seen
    // gone within about 30 s, not when the kernel gives up after a quarter of an hour: an idle
    // or waiting one by keepalive probes (10 s, then 4 every 5 s), one whose data the server
    // never acknowledged by the TCP user timeout.
    p.emplace_back("keepalives", "1");
    p.emplace_back("keepalives_idle", "10");
    p.emplace_back("keepalives_interval", "5");
    p.emplace_back("keepalives_count", "4");
    p.emplace_back("tcp_user_timeout", "30000");
    p.emplace_back("application_name", "TorvaneWeb");
    return p;
}

// Gives the empty text, so GetSQLConnectionStr's output starts directly with "Engine=".
std::string ProbeSQLProvider() { return ""; }

// ---- Connecting ----

bool DataSourceMomentarilyFull(const std::string& Error) {
    // The server's answers when its connection slots are used up (the cluster's, a role's or a
    // database's limit), and the system's when descriptors are.
    for (const char* full :
         {"too many clients", "too many connections", "remaining connection slots", "Too many open files"})
        if (Error.find(full) != std::string::npos) return true;
    // SQLite says only "unable to open database file": see whether a descriptor is left at all.
    return Error.find("unable to open database file") != std::string::npos && DescriptorsExhausted();
}

bool DescriptorsExhausted() {
    // Opening /dev/null proves a descriptor is free, and it is closed at once. EMFILE is the
    // process limit and ENFILE the system limit; any other error gives false.
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EMFILE || errno == ENFILE;
}

TOpenFailure ClassifyOpenFailure(const std::exception& Error, bool Embedded) {
    // Order matters: the message text is tested first, then SQLSTATE for too many connections.
    // Only after those does an embedded engine count as Unusable. For a server, a
    // connection-failure state or 57P03 gives Unreachable, and anything else gives Unusable.
    if (DataSourceMomentarilyFull(Error.what())) return TOpenFailure::Full;
    const std::string state = SqlState(Error);
    if (state == db::sqlstate::kTooManyConnections) return TOpenFailure::Full;
    // An embedded file that does not open is no outage: it is missing or damaged.
    if (Embedded) return TOpenFailure::Unusable;
    if (db::IsConnectionFailure(state) || state == "57P03") return TOpenFailure::Unreachable;
    return TOpenFailure::Unusable;
}

bool TKRZAdoConnection::DoConnectDB() {
    // Without a descriptor not even the configuration can be read: that is no missing one.
    Unreachable = false;
    Busy = DescriptorsExhausted();
    if (Busy) return false;
    // An empty DataSource lets ReadDBSettings("") fill a name. When it does, that name is saved as
    // the DataSource so later starts find it.
    std::string ds = ReadIniValue("Connection", "DataSource", "");
    ConnectionSettings = std::make_unique<TMMConnectionSettings>(Host.DataFolder());
    ConnectionSettings->InitConn();
    if (ds.empty()) {
        ConnectionSettings->ReadDBSettings("");
        if (!IsBlank(ConnectionSettings->DatabaseName)) {  // only the direct server entry fills it
            ds = ConnectionSettings->DatabaseName;
            ConnectionSettings->SaveDBSettings();
            WriteIniValue("Connection", "DataSource", ds);
        }
    }
    if (!IsBlank(ds)) ConnectionSettings->ReadDBSettings(ds);
    // No usable name resets the remembered language, drops the settings and opens the connection
    // wizard.
    if (IsBlank(ConnectionSettings->DatabaseName)) {
        WriteIniValue("Language", "LastLanguage", 0);
        ConnectionSettings.reset();
        CreateNewConn();
        return false;
    }
    // When the open fails, Busy was set by OpenMainModuleSpecificConnection from the failure's
    // class.
    if (OpenMainModuleSpecificConnection()) return true;
    if (Busy) return false;  // full at the moment: nothing to set up anew
    // The question is asynchronous: this method returns false before any answer, and the callback
    // captures this, so the object must outlive the prompt. Only an answer of 6 opens the wizard.
    Host.AskYesNo(Text(kNewConnA, kNewConnE), [this](int answer) {
        if (answer != 6) return;
        WriteIniValue("Language", "LastLanguage", 0);
        ConnectionSettings.reset();
        CreateNewConn();
    });
    return false;
}

// The wizard is shown through Host, and the result is always null.
TMMConnectionSettings* TKRZAdoConnection::CreateNewConn() {
    Host.ShowConnectionWizard();
    return nullptr;
}

std::unique_ptr<db::Connection> TKRZAdoConnection::OpenSettings(const TMMConnectionSettings& s) {
    switch (s.EngineType) {
        case etAccess: {
            // Opening must never create an empty database in place of a missing file.
            std::string file = s.EmbeddedFile();
            // is_regular_file also fails for a directory or a broken link, raising DbError before
            // SQLite runs.
            if (!std::filesystem::is_regular_file(file)) throw db::DbError("database file not found: " + file);
            return db::Connection::openSqlite(file);
        }
        case etSQLServer:
            return db::Connection::openPostgres(
                ServerConnectionParams(s.ServerName, s.SQLUsr, s.SQlpasswrd, s.DatabaseName, s.Persist_Security_Info));
        // An unknown engine throws. ClassifyOpenFailure then treats it as embedded, so it counts
        // as Unusable unless its text matches a full-slots message.
        default: throw db::DbError("no database engine is configured for " + s.DatabaseName);
    }
}

bool TKRZAdoConnection::OpenMainModuleSpecificConnection() {
    // The host's current connection is closed first, so after a failure the host has none. Busy
    // and Unreachable are reset so values from an earlier attempt do not carry over.
    Host.CloseConnection();
    Busy = false;
    Unreachable = false;
    if (!ConnectionSettings) return false;
    std::unique_ptr<db::Connection> conn;
    try {
        conn = OpenSettings(*ConnectionSettings);
    } catch (const std::exception& e) {
        Host.LogFailedConnect(std::string("Connect: ") + e.what());
        // Every engine but the server is classed as embedded. Busy is true for both Full and
        // Unreachable, and only an Unusable failure shows the box.
        const TOpenFailure why = ClassifyOpenFailure(e, ConnectionSettings->EngineType != etSQLServer);
        Unreachable = why == TOpenFailure::Unreachable;
        Busy = why != TOpenFailure::Unusable;
        if (!Busy) Host.ShowMsg(Text(kConnectErrorA, kConnectErrorE));
        return false;
    }
    // Mirrors, saved settings, DataSource and connection string are all updated before the
    // connection's ownership passes to Host.
    SetEngineMirrors(conn->engine() == db::Engine::Sqlite);
    ConnectionSettings->SaveDBSettings();
    WriteIniValue("Connection", "DataSource", ConnectionSettings->DatabaseName);
    ConnectionSettings->ConnectionString = GetSpecificConnection();
    Host.SetConnection(std::move(conn));
    return true;
}

// A test open: it updates mirrors and saved settings, then closes the connection, leaving Host's
// untouched. Any failure shows the connection error box.
bool TKRZAdoConnection::OpenSpecificConnection() {
    if (!ConnectionSettings) return false;
    try {
        auto conn = OpenSettings(*ConnectionSettings);
        SetEngineMirrors(conn->engine() == db::Engine::Sqlite);
        ConnectionSettings->SaveDBSettings();
        WriteIniValue("Connection", "DataSource", ConnectionSettings->DatabaseName);
        conn->close();
        return true;
    } catch (const std::exception& e) {
        Host.ShowMsg(Text(kConnectErrorA, kConnectErrorE));
        return false;
    }
}

std::string TKRZAdoConnection::GetSpecificConnection() const {
    if (!ConnectionSettings) return "";
    auto& s = *ConnectionSettings;
    // Neither form holds a password: GetSQLConnectionStr ignores its password parameter.
    if (s.EngineType == etAccess) return "Engine=SQLite;File=" + s.EmbeddedFile() + ";";
    if (s.EngineType == etSQLServer)
        return GetSQLConnectionStr(s.ServerName, s.SQLUsr, s.SQlpasswrd, s.DatabaseName, s.Persist_Security_Info);
    return "";
}

std::string TKRZAdoConnection::GetSQLConnectionStr(const std::string& ServerName, const std::string& SQLUsr,
                                                   const std::string&, const std::string& DBName,
                                                   bool Persist_Security_Info) const {
    // For example, "db1:5432" with user "app" and no Persist_Security_Info gives
    // "Engine=PostgreSQL;Server=db1:5432;User=app;Database=X;".
    std::string out = ProbeSQLProvider() + "Engine=PostgreSQL;Server=" + ServerName + ";";
    out += Persist_Security_Info ? std::string("Authentication=server;") : "User=" + SQLUsr + ";";
    return out + "Database=" + DBName + ";";
}

std::unique_ptr<db::Connection> TKRZAdoConnection::GetSQLADOConnection(const std::string& ServerName,
                                                                       const std::string& SQLUsr,
                                                                       const std::string& SQlpasswrd,
                                                                       const std::string& DBName,
                                                                       bool Persist_Security_Info) {
    // Any failure gives nullptr without a message or log line.
    try {
        return db::Connection::openPostgres(
            ServerConnectionParams(ServerName, SQLUsr, SQlpasswrd, DBName, Persist_Security_Info));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<db::Connection> TKRZAdoConnection::GetAccessADOConnection(const std::string& DBFile) {
    try {
        // A missing file gives nullptr, so no empty database is created in its place.
        if (!std::filesystem::is_regular_file(DBFile)) return nullptr;
        return db::Connection::openSqlite(DBFile);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string TKRZAdoConnection::ReadSQL(TMMDBEnginType DBEnginType, bool) const {
    std::string script;
    // etSQLServer picks PostgreSQL; every other type picks SQLite. The second parameter is not
    // used.
    auto engine = DBEnginType == etSQLServer ? db::Engine::Postgres : db::Engine::Sqlite;
    // Statements are joined with ";" and CRLF, and the comments are stripped afterwards.
    for (auto& s : SchemaScriptStatements(engine)) script += s + ";" + kCrLf;
    return StripSQLComments(script);
}

std::vector<std::string> TKRZAdoConnection::FillTableList(db::Connection& DBConnection) const {
    return DBConnection.tables();
}

std::string TKRZAdoConnection::GetTableFields(const std::string& TableName, db::Connection& DBConnection) const {
    std::string out;
    // For example, columns a and b give "[a],[b]"; a table without columns gives "".
    for (auto& c : DBConnection.columns(TableName)) out += (out.empty() ? "[" : ",[") + c + "]";
    return out;
}

bool TKRZAdoConnection::SetSQLServerConfigrarion(db::Connection&, const std::string&, const std::string&,
                                                 std::string& OldConfigValue) {
    // OldConfigValue is cleared and the operation is reported as unavailable.
    OldConfigValue.clear();
    Host.ShowMsg(Text(kNotAvailableA, kNotAvailableE));
    return false;
}

bool TKRZAdoConnection::LocateDatabase() {
    Host.ShowMsg(Text(kNotAvailableA, kNotAvailableE));
    return false;
}

// ---- Provisioning ----

bool TKRZAdoConnection::InitAppData(db::Connection& Connection, const std::string& AdminGroupName,
                                    const std::string& AdminUserName, const std::string& AdminUserPass) {
    // The group row has id 1 and parent 0, and the admin user has id 2 under it. The password is
    // stored only as os::HashPassword's result, and values go in as ? parameters.
    Connection.execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (1, 0, ?, 4095)",
                       {AdminGroupName});
    Connection.execute(
        "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (2, 1, ?, ?, 4095)",
        {AdminUserName, os::HashPassword(AdminUserPass)});
    // Rows 1 to 6 are keyed by Setting_id alone (department and user stay 0).
    const std::pair<int, std::pair<const char*, std::string>> rows[] = {
        {1, {"Version", kSchemaVersion}},
        {3, {"DoBackup", BoolToText(false)}},
        {4, {"BackupPath", Host.DataFolder() + "BackUp/"}},
        {6, {"BackupCount", "1"}},
        {5, {"BackupLastDate", "0"}},
    };
    // The rows are upserted, so running again overwrites their values. ON CONFLICT needs a unique
    // index on (Setting_id, Dept_ID, User_ID), which must come from the schema script. Setting 2
    // is not written here.
    for (auto& [id, row] : rows)
        Connection.execute(
            "INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (?, ?, ?) "
            "ON CONFLICT (Setting_id, Dept_ID, User_ID) DO UPDATE SET Setting_value = excluded.Setting_value",
            {id, row.first, row.second});
    // There is no false path; the result is true whenever the method finishes.
    return true;
}

void TKRZAdoConnection::RunScript(db::Connection& Conn, db::Engine Engine, const TMMConnectionSettings* Admin) {
    // One transaction: a failing statement leaves nothing of the script behind.
    Conn.begin(true);
    try {
        // With Admin null only the schema is created.
        for (auto& sql : SchemaScriptStatements(Engine)) Conn.execute(sql);
        if (Admin) InitAppData(Conn, Admin->AdminGroupName, Admin->AdminUserName, Admin->AdminUserPass);
        Conn.commit();
    } catch (...) {
        // Rolls back only while a transaction is still open, then rethrows so the caller can log
        // and clean up.
        if (Conn.inTransaction()) Conn.rollback();
        throw;
    }
}

std::string TKRZAdoConnection::ShownError(const std::exception& e) const {
    return web::ShownErrorText(e, RightToLeft);
}

bool TKRZAdoConnection::CreateNewAccessDatabase(TMMConnectionSettings& vConnSet) {
    // A bad name is refused before any file is touched.
    if (!UsableDatabaseName(vConnSet.DatabaseName)) {
        Host.ShowMsg(Text(kBadNameA, kBadNameE) + vConnSet.DatabaseName + kCrLf + Text(kCreateErrorA, kCreateErrorE));
        return false;
    }
    const std::string file = vConnSet.EmbeddedFile();
    bool created = false;
    try {
        // O_EXCL makes creation fail when the file exists, so an existing database is never
        // overwritten; mode 0600 limits the file to its owner.
        int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                Host.ShowMsg(Text(kFileExistsA, kFileExistsE) + file + kCrLf + Text(kCreateErrorA, kCreateErrorE));
                return false;
            }
            // Any other open error becomes a system_error naming the file and is caught below.
            throw std::system_error(errno, std::generic_category(), file);
        }
        ::close(fd);
        created = true;
        auto conn = db::Connection::openSqlite(file);
        RunScript(*conn, db::Engine::Sqlite, &vConnSet);
        conn->close();
        vConnSet.ConnectionString = "Engine=SQLite;File=" + file + ";";
        return true;
    } catch (const std::exception& e) {
        // Only a file made by this call is removed, together with its SQLite side files.
        if (created) RemoveEmbeddedFiles(file);
        Host.WriteLog(std::string("Create database ") + file + ": " + e.what());
        Host.ShowMsg(ShownError(e) + kCrLf + Text(kCreateErrorA, kCreateErrorE));
        return false;
    }
}

bool TKRZAdoConnection::CreateNewSQLServerDatabase(const std::string& DatabaseName, const std::string&,
                                                   const std::string&, bool Persist_Security_Info,
                                                   const std::string& ServerName, const std::string& SQLUsr,
                                                   const std::string& SQlpasswrd, TMMConnectionSettings& vConnSet,
                                                   bool) {
    // Logs the error and shows it, with the CREATEDB hint for SQLSTATE 42501 and the generic
    // creation text otherwise. Returns false.
    auto failed = [&](const std::exception& e) {
        Host.WriteLog("Create database " + DatabaseName + ": " + e.what());
        Host.ShowMsg(ShownError(e) + kCrLf +
                     (SqlState(e) == kSqlStateNoAuthority ? Text(kNoAuthorityA, kNoAuthorityE)
                                                          : Text(kCreateErrorA, kCreateErrorE)));
        return false;
    };
    // A bad name is wrapped in db::ValueRefused so it reaches the user through the same path as
    // engine errors.
    if (!UsableDatabaseName(DatabaseName)) return failed(db::ValueRefused(Text(kBadNameA, kBadNameE) + DatabaseName));
    std::unique_ptr<db::Connection> master;
    try {
        master = db::Connection::openPostgres(
            ServerConnectionParams(ServerName, SQLUsr, SQlpasswrd, kMaintenanceDatabase, Persist_Security_Info));
        // TEMPLATE template0 lets the new database take UTF8 whatever the encoding of the server's
        // default template.
        master->execute("CREATE DATABASE " + db::quotedName(DatabaseName) + " ENCODING 'UTF8' TEMPLATE template0");
    } catch (const std::exception& e) {
        return failed(e);
    }
    try {
        auto conn = db::Connection::openPostgres(
            ServerConnectionParams(ServerName, SQLUsr, SQlpasswrd, DatabaseName, Persist_Security_Info));
        // Admin rows are added only when InitUSerData is set.
        RunScript(*conn, db::Engine::Postgres, vConnSet.InitUSerData ? &vConnSet : nullptr);
        conn->close();
        vConnSet.ConnectionString =
            GetSQLConnectionStr(ServerName, SQLUsr, SQlpasswrd, DatabaseName, Persist_Security_Info);
        return true;
    } catch (const std::exception& e) {
        try {  // the half-made database goes
            // master is still open from the first step, so the drop runs over it. WITH (FORCE)
            // ends other sessions on the database. A drop failure is only logged, and the user
            // sees the original error.
            master->execute("DROP DATABASE IF EXISTS " + db::quotedName(DatabaseName) + " WITH (FORCE)");
        } catch (const std::exception& dropError) {
            Host.WriteLog("Drop database " + DatabaseName + ": " + dropError.what());
        }
        return failed(e);
    }
}

bool TKRZAdoConnection::AttachSQLServerDatabase(const std::string&, const std::string&, const std::string&, bool,
                                                const std::string&, const std::string&, const std::string&) {
    Host.ShowMsg(Text(kAttachA, kAttachE));
    return false;
}

bool TKRZAdoConnection::DropSQLDB(const std::string& DatabaseName, bool Persist_Security_Info,
                                  const std::string& ServerName, const std::string& SQLUsr,
                                  const std::string& SQlpasswrd) {
    try {
        auto master = db::Connection::openPostgres(
            ServerConnectionParams(ServerName, SQLUsr, SQlpasswrd, kMaintenanceDatabase, Persist_Security_Info));
        // The pool is emptied before the drop because the server refuses to drop a database that
        // still has sessions.
        db::pgpool::CloseAll();  // this process's idle connections would hold the database open
        // Without IF EXISTS, a missing database fails like any other drop error.
        master->execute("DROP DATABASE " + db::quotedName(DatabaseName));
        return true;
    } catch (const std::exception& e) {
        Host.WriteLog(kDropErrorE);
        if (SqlState(e) == kSqlStateNoAuthority) Host.WriteLog(kNoAuthorityE);
        Host.WriteLog(e.what());
        Host.ShowMsg(Text(kDropErrorA, kDropErrorE));
        return false;
    }
}

// ---- Engine of the configured data source ----

bool ReadConfiguredEngine(bool& IsEmbedded, const std::string& DataFolder) {
    std::string ds = ReadIniValue("Connection", "DataSource", "");
    if (IsBlank(ds)) return false;
    TMMConnectionSettings s(DataFolder);
    s.InitConn();
    s.ReadDBSettings(ds);
    if (IsBlank(s.DatabaseName)) return false;
    // Only the two known engine types change IsEmbedded; any other keeps the caller's value.
    if (s.EngineType == etAccess) IsEmbedded = true;
    if (s.EngineType == etSQLServer) IsEmbedded = false;
    return true;
}

bool InitAppDBType(const std::string& DataFolder) {
    // The INI mirrors are read first, so with no configured engine the method returns false and
    // leaves them as stored.
    DBType = StrToIntZero(ReadIniValue("AppDBType", "DBType", 0));
    IsAccess = TextIsTrue(ReadIniValue("AppDBType", "IsAccess", false));
    bool embedded = IsAccess;
    if (!ReadConfiguredEngine(embedded, DataFolder)) return false;
    // Otherwise they are recomputed from the engine and written back; for example, a server source
    // stores DBType 2 and IsAccess false.
    SetEngineMirrors(embedded);
    WriteIniValue("AppDBType", "DBType", DBType);
    WriteIniValue("AppDBType", "IsAccess", IsAccess);
    return true;
}

std::string NoDataSourceMessage(bool RightToLeft) {
    // The text is picked by the flag alone, without going through the session.
    return RightToLeft ? "لا يوجد مصدر بيانات صالح للاستخدام، برجاء إعداد الاتصال بقاعدة البيانات."
                       : "No usable data source is configured; please set up the database connection.";
}
