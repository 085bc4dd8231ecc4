#pragma once
// The session module: everything one browser session keeps (its database connection, language,
// logged-in user and rights, settings, data folder and last database error), attached to the
// web session, with the session's logged one-value database operations and its history log.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "complib/T11_AdoDB.h"
#include "core/Sec_Types.h"
#include "core/Top_General.h"
#include "platform/db/Money.h"
#include "platform/web/Session.h"

class TUserSecurity;      // the account store of the login
class TKRZAdoConnection;  // the connection controller of the session's database

class TUniMainModule : public web::SessionState {
public:
    explicit TUniMainModule(web::Session& session);
    ~TUniMainModule() override;

    web::Session& Session() const { return session_; }

    // The session's language: true means Arabic (right to left).
    bool RTL() const { return session_.RightToLeft(); }
    void SetRTL(bool Arabic);
    // The translation dispatcher's language: 0 "English", 1 "Arabic".
    int LanguageIndex() const { return RTL() ? 1 : 0; }

    Tx11AdoConnection Conn;  // the session's one database connection
    std::string ClientIP;
    std::string LangKeyPart2, LangKeyPart3, LangKeyPart4;
    std::shared_ptr<TUserSecurity> UserSecurity;
    TzSecUserInfo UserInfo;
    // The password stored for UserInfo's account when its login was made (or when this page last
    // changed it): another value at an event means it changed elsewhere (SessionLoginStands).
    std::string StoredPassword;
    // A read of the account that failed (the database away or busy) is not tried again before
    // this: the events meanwhile do not each wait for it.
    std::chrono::steady_clock::time_point LoginCheckAfter{};
    TzSecUsersFormPreviligesArray UserRightsArray;
    std::string DataFolder;  // ends with "/"; holds Database.ini, the templates and both logs
    std::string AppFolder;   // the program folder, ends with "/"
    TAppSetupDataRec SetupData;
    std::shared_ptr<TKRZAdoConnection> DBConnector;
    std::string LastError;

    // Session start: data folder, language of the client machine.
    void UniGUIMainModuleCreate();
    std::string LanguageKey(const std::string& ClientIP, const std::string& Part2, const std::string& Part3,
                            const std::string& Part4);
    void LoadLanguage(const std::string& ClientIP, const std::string& Part2, const std::string& Part3,
                      const std::string& Part4);
    // Remembers the language for this client machine, then restarts the session. The program ini
    // keeps the choices of the kMostLanguageAddresses machines that chose last.
    void SaveLanguageAndRestart(bool Arabic);
    static constexpr size_t kMostLanguageAddresses = 1000;
    void RestartSession();
    // Upgrades the schema of Conn; its problems go to the trace log.
    bool RunDBUpgrade();  // true: the database is current
    const std::string& PickLang(const std::string& ArabicText, const std::string& EnglishText) const;

    // The logged one-value operations: the connection's operation of the same name; an
    // exception that escapes it is kept in LastError, written to the trace log and answered
    // with the failure value (0 or the empty text).
    int SessionGetNextID(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    int SessionDCount(const std::string& TableName, const std::string& Criteria);
    db::Money SessionDSum(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    std::string SessionDLookup(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    std::string SessionDMax(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    // Runs a statement script and writes the history line (" Exec:Success| " or " Exec:Fail| "
    // + SQL); a failure is also kept in LastError and written to the trace log. A history line
    // that cannot be written does not change the result.
    bool SessionExec(int UserNo, const std::string& SQL);

    void NowAsInts(int& Date, int& Time) const;
    // Appends a history line, except for statements on the floor-plan state tables. False when
    // the line could not be written.
    bool HistoryLog(int UserNo, std::string_view Text, std::string* Error = nullptr);

private:
    web::Session& session_;
};

// The session module of the session whose event runs on this thread (nullptr elsewhere).
TUniMainModule* GetMainModule();
// Whether the current session speaks Arabic (false without a session).
bool SessionIsArabic();

// Session start (run as the session's first event): makes the session module, attaches it to
// the session and runs its creation.
TUniMainModule& StartMainModule(web::Session& Session);
