#pragma once
// The settings store: every row of table Settings that holds a field of the session's
// settings record (ids 100 to 286), and the operations that load the whole record from the
// table and save back the fields the session changed. Rows 1 to 6 (version and backup) belong to the connection's own
// ReadSetting/SaveSetting and are not handled here.
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "core/Top_General.h"
#include "platform/db/Money.h"
#include "platform/web/BiText.h"

namespace db {
class Connection;
}
class Tx11AdoConnection;

// Whose row a setting is: a general row (User_ID -1), the user given to the operation, or
// the session's logged-in user whatever user is given. None: the row is never read.
enum class TSettingKey { None, General, GivenUser, LoggedInUser };

// Where a field's default comes from.
enum class TSettingDefault { Fixed, UnderAppPath, CurrentPrinter };

using TSettingRef = std::variant<std::string*, int*, bool*, db::Money*>;

struct TSettingRow {
    int Setting_id;
    std::string Setting_name;
    TSettingDefault DefaultKind;
    std::string Default;  // Fixed: the text; UnderAppPath: the part after the program folder
    TSettingKey ReadKey;
    TSettingKey WriteKey;
    std::function<TSettingRef(TAppSetupDataRec&)> Field;
};

// All rows in ascending id order.
const std::vector<TSettingRow>& SettingRows();
const TSettingRow* FindSettingRow(int Setting_id);
// The default text of a row (program folder and printer list applied).
std::string SettingDefaultText(const TSettingRow& row);

// The locale-free text form of a field value, as stored in Setting_value.
std::string SettingValueText(const TSettingRef& ref);
// Stores the text into the field; false (field untouched) when it does not convert.
bool SetSettingValueFromText(const TSettingRef& ref, const std::string& text);

using TTraceLog = std::function<void(const std::string&)>;

// The rows of table Settings as read once by a load or save, with the two row operations.
// A missing or closed connection gives a closed table: reads answer defaults, writes do nothing.
class TSettingsTable {
public:
    TSettingsTable(Tx11AdoConnection* Conn, TTraceLog Log);
    bool IsOpen() const { return open_; }
    // Raises why the table could not be read (the read's own failure, or a closed connection).
    void RequireOpen() const;
    db::Connection& Connection() const { return *conn_; }

    // Value := the stored value of the row (Setting_id, User, Dept), or Default when the row
    // is missing (it is then inserted with the default) or its value is empty. User 0 means -1.
    // A failed insert is written to the trace log only: the default stands in for the row.
    void ReadSettingRow(int Setting_id, const std::string& Setting_name, const std::string& Default, std::string& Value,
                        int User, int Dept);
    // Writes the value into the row, inserting it when missing; an existing row keeps a
    // non-empty name. A failure raises db::DbError; a closed table writes nothing.
    void WriteSetting(int Setting_id, const std::string& Setting_name, const std::string& Value, int User, int Dept);
    // The row was in the table when it was read (or has been written since).
    bool HasRow(int Setting_id, int User, int Dept) const;

private:
    db::Connection* conn_;
    TTraceLog log_;
    bool open_ = false;
    std::exception_ptr readFailure_;
    std::map<std::tuple<int, int, int>, std::string> values_;  // (id, user, dept) -> value
};

using TSettingsFilter = std::function<bool(const TSettingRef&)>;

// Loads every read row into Rec. Given is the user of the operation and LoggedIn the
// session's logged-in user (0: nobody). A value that does not convert keeps the default and
// leaves a trace-log line. Rec remembers what it read (SettingsSeen).
void LoadSettingsFrom(Tx11AdoConnection* Conn, TAppSetupDataRec& Rec, int Given, int LoggedIn, const TTraceLog& Log);
// Writes the fields that have a written row and that this record changed since it read or
// wrote them (a row missing from the table is written too); a row another session changed
// meanwhile keeps its value unless this record changed the field as well. With Only: the rows
// whose field it accepts (the field is given as it lies in Rec).
// The rows are written as one transaction: all of them or none. A failure (a closed connection
// too) raises db::DbError and leaves Rec as it was; a commit stored although its flush failed
// (sqlstate::kCommittedNotFlushed) is recorded in Rec as written before the error passes on.
void SaveSettingsTo(Tx11AdoConnection* Conn, TAppSetupDataRec& Rec, int Given, int LoggedIn, const TTraceLog& Log,
                    const TSettingsFilter& Only = {});

// The global settings a page nobody logged into shows (the firm, the lock buttons), shared by
// the pages of one program folder for a few seconds, so that a crowd of new pages costs one
// database connection and not one each. Any save of settings in this process forgets them.
bool SharedPageSettings(const std::string& Folder, TAppSetupDataRec& Rec);
void KeepPageSettings(const std::string& Folder, const TAppSetupDataRec& Rec);

// The session operations: the running session's connection and SetupData; rows keyed to the
// logged-in user use the session's UserInfo.User_id. Dept is not used (Dept_ID is always 0).
// Outside a session they do nothing.
void LoadSettings(int User_id, int Dept);
// Saves Edited, a copy of the session's SetupData that an action changed, for the logged-in
// user (SaveSettingsTo with Only) and, once it is stored, makes it the session's SetupData. A
// failure is told in one box, in the session's language, and ends the action (os::EAbort):
// nothing of it is stored and the session keeps its settings as they were. A save stored
// although the disk complained is stored: the session takes it and the box warns. A save cut
// while its commit was answered may have been stored: the box says so in MaybeStored's words, by
// default those of a settings window, which keeps what was typed for a second save.
void SaveSessionSettings(TAppSetupDataRec& Edited, const TSettingsFilter& Only = {},
                         const web::BiText& MaybeStored = {});
// The same for SetupData as it is, with the given user for the rows keyed to the given user.
void SaveSettings(int User_id, int Dept);
