#pragma once
// Moving an old embedded (SQLite) database of the program onto a new server database: the
// server database is made with the program's schema, every table the two share is copied
// column by column in one transaction, and the users are rebuilt. A failure rolls the copy
// back and drops the new database.
#include <functional>
#include <string>

#include "core/DBConnectionModule.h"

struct TMigrationSink {
    std::function<void(const std::string&)> Log;    // the trace log
    std::function<void(const std::string&)> Error;  // an error box
    std::function<void(const std::string&)> Info;   // an information box (no waiting)
};

// The administrator password kept in an old database file, as typed at login ("" when the
// file cannot be read). Found tells whether the administrator was there at all: older files
// keep it in sec_Users (user -1, plain), newer ones in secUsers under AdminUserName (coded).
// A file that stores the password hashed answers "": it cannot be read back.
std::string GetAppAdminPasswordForAccessDB(TKRZAdoConnection& Controller, const std::string& DBFile,
                                           const std::string& AdminUserName, bool& Found);
// Whether Password (blanks around it aside) is the administrator password of the old file,
// however the file stores it.
bool AppAdminPasswordMatches(TKRZAdoConnection& Controller, const std::string& DBFile, const std::string& AdminUserName,
                             const std::string& Password, bool& Found);

// Creates DatabaseName on the server (vConnSet gives no administrator rows) and copies the
// old file Filename into it. TempFolder holds the temporary copy of the old file.
bool MigrateAccessToSQL(TKRZAdoConnection& Controller, const TMigrationSink& Sink, const std::string& DatabaseName,
                        bool Persist_Security_Info, const std::string& ServerName, const std::string& SQLUsr,
                        const std::string& SQlpasswrd, const std::string& Filename, const std::string& TempFolder,
                        TMMConnectionSettings& vConnSet);

// Rebuilds the users of the new database from the old one, inside the running transaction.
void FixMigratedDB(db::Connection& AccessConn, db::Connection& SQLConn);
