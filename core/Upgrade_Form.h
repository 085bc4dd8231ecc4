#pragma once
// The schema upgrade: a database made by an older version lacks the added-tax columns of the
// bill and order tables. They are added, and the stored schema version (row 1 of Settings)
// becomes current once all of them exist. The version row is read and written through the
// connection's own ReadSetting/SaveSetting (keyed by Setting_id alone). While columns are
// added, the session shows the small progress window "DBUpgrade".
#include <functional>
#include <string>
#include <vector>

#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

class Tx11AdoConnection;

// The program's schema version; versions are compared as exact texts.
inline constexpr const char* kSchemaVersion = "4.0.11";

class TDBUpgrade : public web::Form {
public:
    using TraceLog = std::function<void(const std::string&)>;
    TDBUpgrade();

    web::ProgressBar* Prog;
    Tx11AdoConnection* Connection = nullptr;  // set before UpgradeSchema
    TraceLog Log;

    // Examines the four tables whenever the stored version is not current and adds what is
    // missing; stores the current version only when all eight tax columns then exist. Missing
    // indexes and text columns narrower than the catalog's are mended whatever the version.
    // True when the database is then current with nothing having failed.
    bool UpgradeSchema();
    // Whether the table has the column, names compared without regard to case. A table whose
    // columns cannot be listed is reported in the trace log and answers false.
    bool ColumnExists(const std::string& Table, const std::string& Column);
    // Runs one statement; a failure only leaves "Update Problem :" + message + ":" + statement
    // in the trace log.
    bool ExecUpgradeSQL(const std::string& Statement);
    // The statement that adds one tax column, in the form of the connection's own engine.
    std::string AddColumnStatement(const std::string& Table, const std::string& Column) const;

private:
    bool TableColumns(const std::string& Table, std::vector<std::string>& Columns);
    void ShowProgress(int Max);
    void Problem(const std::string& Message, const std::string& Subject);
    bool failed_ = false;
};

// Runs the upgrade on an open connection, with the session's progress window when a browser
// session is running; a missing or closed connection does nothing. True when the database was
// found or made current and nothing failed.
bool RunDBUpgrade(Tx11AdoConnection* Connection, TDBUpgrade::TraceLog Log);
