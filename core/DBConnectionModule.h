#pragma once
// The session's connection controller: decides which database the session works on, opens
// it, keeps Database.ini and the program ini's connection keys, and provisions databases
// (create an embedded database, create or drop a server database). Engine 1 is an SQLite
// file, engine 2 a PostgreSQL database; the engine belongs to each connection, and the
// process-wide flags below only mirror the engine of the connection opened last.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Top_General_Conn.h"
#include "platform/db/Connection.h"

// What the controller needs of the session it serves.
class TConnectionHost {
public:
    virtual ~TConnectionHost() = default;
    virtual std::string DataFolder() = 0;                                  // with a trailing separator
    virtual void SetConnection(std::unique_ptr<db::Connection> Conn) = 0;  // the session connection
    virtual void CloseConnection() = 0;
    virtual void ShowMsg(const std::string& Text) = 0;  // error box, no waiting
    // Yes/No confirmation answered later through the callback (6 Yes, 7 No).
    virtual void AskYesNo(const std::string& Text, std::function<void(int)> Answer) = 0;
    virtual void ShowConnectionWizard() = 0;
    virtual void WriteLog(const std::string& Line) = 0;  // trace log of the data folder
    // Why the database did not open: a guest can cause it at every page start and login click
    // while the database is unreachable or busy.
    virtual void LogFailedConnect(const std::string& Line) { WriteLog(Line); }
};

// Process-wide engine mirrors (the engine of the connection opened or logged in last).
extern int DBType;         // 0 unset, 1 embedded, 2 server
extern bool IsAccess;      // engine 1
extern int SQLTrueValue;   // -1 embedded, 1 server
extern int SQLFalseValue;  // 0

// The engine's connection parameters of a server database (host[:port], database, login or
// the server's own authentication), as libpq keyword/value pairs.
db::ConnectionParams ServerConnectionParams(const std::string& ServerName, const std::string& SQLUsr,
                                            const std::string& SQlpasswrd, const std::string& DBName,
                                            bool Persist_Security_Info);
// The provider part of a server connection string: no provider probing exists here ("").
std::string ProbeSQLProvider();

class TKRZAdoConnection {
public:
    explicit TKRZAdoConnection(TConnectionHost& Host) : Host(Host) {}
    // The controller keeps its host (a session's controller keeps its session link).
    explicit TKRZAdoConnection(std::unique_ptr<TConnectionHost> OwnHost)
        : OwnedHost(std::move(OwnHost)), Host(*OwnedHost) {}

    bool RightToLeft = false;  // the controller's messages in Arabic (the caller's direction)
    std::unique_ptr<TMMConnectionSettings> ConnectionSettings;
    // The last open failed only because the data source is full at the moment (the server's
    // connection slots, or this process's file descriptors) or cannot be reached (the server
    // is down, restarting or refuses connections: Unreachable): the caller says so and tries
    // again later; the connection wizard is not offered. It is offered only when the data
    // source is missing or refuses the login.
    bool Busy = false;
    bool Unreachable = false;

    // Connects the session: the configured data source, or the wizard when there is none.
    bool DoConnectDB();
    // Starts the session's connection wizard; the wizard stores the connection it makes, and
    // the session uses it from its next start. Always nullptr.
    TMMConnectionSettings* CreateNewConn();
    // Opens ConnectionSettings as the session connection; on success stores it as the data source.
    bool OpenMainModuleSpecificConnection();
    // The same on a connection of its own, closed again: whether the settings open.
    bool OpenSpecificConnection();
    // A description of ConnectionSettings' target (never with the password).
    std::string GetSpecificConnection() const;
    std::string GetSQLConnectionStr(const std::string& ServerName, const std::string& SQLUsr,
                                    const std::string& SQlpasswrd, const std::string& DBName,
                                    bool Persist_Security_Info) const;
    // A new open connection, or nullptr (failures are only reported by the result).
    std::unique_ptr<db::Connection> GetSQLADOConnection(const std::string& ServerName, const std::string& SQLUsr,
                                                        const std::string& SQlpasswrd, const std::string& DBName,
                                                        bool Persist_Security_Info);
    std::unique_ptr<db::Connection> GetAccessADOConnection(const std::string& DBFile);

    // The creation script of an engine (tables, indexes, seed rows), statements separated by ";".
    std::string ReadSQL(TMMDBEnginType DBEnginType, bool WithInitData = true) const;
    std::vector<std::string> FillTableList(db::Connection& DBConnection) const;
    // The table's columns, each in square brackets, joined by commas.
    std::string GetTableFields(const std::string& TableName, db::Connection& DBConnection) const;
    bool ValidateApplicationDatabase(db::Connection&) const { return true; }
    // Server configuration switches have no counterpart here: "not available", false.
    bool SetSQLServerConfigrarion(db::Connection& DBCon, const std::string& Configuration,
                                  const std::string& ConfigValue, std::string& OldConfigValue);
    // Picking an old database file by folder has no counterpart here: "not available", false.
    bool LocateDatabase();

    // Provisioning. Each reports its failures and removes what it half made.
    bool InitAppData(db::Connection& Connection, const std::string& AdminGroupName, const std::string& AdminUserName,
                     const std::string& AdminUserPass);
    bool CreateNewAccessDatabase(TMMConnectionSettings& vConnSet);
    bool CreateNewSQLServerDatabase(const std::string& DatabaseName, const std::string& SQLDataPath,
                                    const std::string& SQLLogPath, bool Persist_Security_Info,
                                    const std::string& ServerName, const std::string& SQLUsr,
                                    const std::string& SQlpasswrd, TMMConnectionSettings& vConnSet,
                                    bool WithInitData = true);
    bool AttachSQLServerDatabase(const std::string& DatabaseName, const std::string& SQLDataPath,
                                 const std::string& SQLLogPath, bool Persist_Security_Info,
                                 const std::string& ServerName, const std::string& SQLUsr,
                                 const std::string& SQlpasswrd);
    bool DropSQLDB(const std::string& DatabaseName, bool Persist_Security_Info, const std::string& ServerName,
                   const std::string& SQLUsr, const std::string& SQlpasswrd);

private:
    // What the administrator is shown of a failure: the engine's own text only goes to the log.
    std::string ShownError(const std::exception& e) const;
    const std::string& Text(const std::string& Arabic, const std::string& English) const {
        return RightToLeft ? Arabic : English;
    }
    std::unique_ptr<db::Connection> OpenSettings(const TMMConnectionSettings& s);
    void RunScript(db::Connection& Conn, db::Engine Engine, const TMMConnectionSettings* Admin);

    std::unique_ptr<TConnectionHost> OwnedHost;
    TConnectionHost& Host;
};

// Sets the engine mirrors from the configured data source at login, and writes them back to
// the program ini. False when no usable data source is configured: the login is then refused
// with NoDataSourceMessage (the server keeps running).
bool InitAppDBType(const std::string& DataFolder);
// Whether an open failure means "full at the moment" rather than "cannot be opened": the
// database server has no connection slot left, or the process has no file descriptor left.
bool DataSourceMomentarilyFull(const std::string& Error);
// Why the configured data source did not open: full or unreachable at the moment (try again),
// or not usable as configured (missing, or it refuses the login: the wizard may help).
enum class TOpenFailure { Full, Unreachable, Unusable };
TOpenFailure ClassifyOpenFailure(const std::exception& Error, bool Embedded);

// Whether the process has no file descriptor left (nothing can be opened, not even the ini
// files that say which database to open).
bool DescriptorsExhausted();
// Whether the configured data source is readable; IsEmbedded tells its engine.
bool ReadConfiguredEngine(bool& IsEmbedded, const std::string& DataFolder);
std::string NoDataSourceMessage(bool RightToLeft);
