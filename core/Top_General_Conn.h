#pragma once
// One configured database connection as kept in "Database.ini" of the data folder, and the
// engine enumerations. Engine 1 is the embedded engine (an SQLite file DataPath +
// DatabaseName + ".db"), engine 2 the server engine (a PostgreSQL database on ServerName,
// written host or host:port).
#include <string>

enum TMMDBEnginType { etNone = 0, etAccess = 1, etSQLServer = 2 };
enum TMMDBConnectionType { dbctNone = 0, dbctClient = 1, dbctServer = 2 };

inline constexpr const char* kDatabaseIniName = "Database.ini";

class TMMConnectionSettings {
public:
    explicit TMMConnectionSettings(std::string DataFolder = {}) : DataFolder(std::move(DataFolder)) {}

    std::string DatabaseName;  // Database.ini section; file name without ".db"; server database name
    std::string Description;
    TMMDBEnginType EngineType = etNone;
    std::string DataPath;  // embedded engine: folder of the file, with a trailing separator
    TMMDBConnectionType ConnectionType = dbctNone;
    bool Persist_Security_Info = false;  // true: the server's own authentication, no login and password
    std::string ServerName;
    std::string SQLLogPath;
    std::string SQLDataPath;
    std::string SQLUsr;
    std::string SQlpasswrd;
    std::string ConnectionString;  // description of the last successful open (no password)
    std::string AdminGroupName;
    std::string AdminUserName;
    std::string AdminUserPass;
    bool UseSQLAnotherDBPath = false;
    bool InitUSerData = false;

    // Clears the fields that describe the connection; the wizard's fields keep their values.
    void InitConn();
    // Fills the object for the named connection. The direct server entry of the program ini
    // ([Connection] "Host" other than "***") takes precedence and then the result is true.
    bool ReadDBSettings(const std::string& DbName);
    // Writes the object to Database.ini (created owner-only: it holds credentials); false
    // when the file could not be written.
    bool SaveDBSettings();

    std::string DatabaseIniFile() const { return DataFolder + kDatabaseIniName; }
    // The embedded database file of this connection.
    std::string EmbeddedFile() const;

    std::string DataFolder;  // the session's data folder, with a trailing separator
};
