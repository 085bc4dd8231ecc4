/*
 * Builds and serves the per-session module. StartMainModule creates it, attaches it to the web
 * session and runs UniGUIMainModuleCreate, which picks the data folder and loads the client
 * machine's language from the program ini. The language key parts are stored on the module, so a
 * later save writes under the same key. The one-value database helpers run through Logged, which
 * turns an escaping exception into LastError, a failed-query client-log line and a failure value.
 * SessionExec and HistoryLog add the history log in the data folder.
 */
#include "core/MainModule.h"

#include "complib/T11_Dates.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "core/ServerModule.h"
#include "core/Session_Log.h"
#include "core/Session_Paths.h"
#include "core/Upgrade_Form.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

namespace {
// Uses the server module's start path when a server module exists, and AppPath otherwise; session
// creation takes the result as the program folder.
std::string StartPath() {
    const TUniServerModule* server = GetServerModule();
    return server ? server->StartPath : AppPath;
}
}  // namespace

// Only a reference is kept, so the web session must outlive the module.
TUniMainModule::TUniMainModule(web::Session& session) : session_(session) {}

TUniMainModule::~TUniMainModule() = default;

void TUniMainModule::SetRTL(bool Arabic) { session_.SetRightToLeft(Arabic); }

void TUniMainModule::UniGUIMainModuleCreate() {
    const std::string start = StartPath();
    std::string value;
    // When the folder named in DatabasePath.ini is refused, data.folder holds the fallback folder.
    // The log line, which quotes the refused value, is written into that fallback folder.
    DataFolderResult data = ReadDataFolder(start, &value);
    DataFolder = data.folder;
    if (data.refused)
        AppendDataLog(
            DataFolder, kTraceLogName,
            "DatabasePath.ini: the data folder \"" + value + "\" cannot be reached here; using " + DataFolder);
    AppFolder = start;
    // The process-wide paths were computed once before the server started; every session
    // would set the same values, so they are left alone here.
    ClientIP = SafeClientAddress(session_.ClientAddress());
    // The key parts other than the address start as "0". LanguageKey stores them so that
    // SaveLanguageAndRestart rebuilds exactly this key.
    LoadLanguage(ClientIP, "0", "0", "0");
}

std::string TUniMainModule::LanguageKey(const std::string& ClientIP_, const std::string& Part2,
                                        const std::string& Part3, const std::string& Part4) {
    ClientIP = ClientIP_;
    LangKeyPart2 = Part2;
    LangKeyPart3 = Part3;
    LangKeyPart4 = Part4;
    return BuildLanguageKey(ClientIP_, Part2, Part3, Part4);
}

void TUniMainModule::LoadLanguage(const std::string& ClientIP_, const std::string& Part2, const std::string& Part3,
                                  const std::string& Part4) {
    const std::string key = LanguageKey(ClientIP_, Part2, Part3, Part4);
    // A key missing from the ini reads as false, so a machine not yet seen starts in English.
    SetRTL(os::IniReadBool(AppIniFile, "Lang", key, false));
}

void TUniMainModule::SaveLanguageAndRestart(bool Arabic) {
    const std::string key = LanguageKey(ClientIP, LangKeyPart2, LangKeyPart3, LangKeyPart4);
    // Anyone who can open the page may press the button: the program ini keeps the choices of
    // the client machines that chose last, not one line for every address ever seen.
    os::IniWriteKeepingNewest(AppIniFile, "Lang", key, Arabic ? "1" : "0", "RTL_", kMostLanguageAddresses);
    RestartSession();
}

void TUniMainModule::RestartSession() { session_.Restart(); }

bool TUniMainModule::RunDBUpgrade() {
    // Each line the upgrade reports is appended to the trace log in the data folder.
    return ::RunDBUpgrade(&Conn, [this](const std::string& line) { AppendDataLog(DataFolder, kTraceLogName, line); });
}

// The result refers to one of the two arguments, so it stays valid only while that argument lives.
const std::string& TUniMainModule::PickLang(const std::string& ArabicText, const std::string& EnglishText) const {
    return RTL() ? ArabicText : EnglishText;
}

namespace {
// Runs a connection operation; an exception is the failure value with its message logged.
template <class T, class F>
T Logged(TUniMainModule& m, const char* prefix, T failure, F&& op) {
    // Only std::exception is caught. For example, if DCount throws "no such table", LastError
    // becomes "no such table", the failed-query client log gets "DCount:no such table", and 0 is
    // returned.
    try {
        return op();
    } catch (const std::exception& e) {
        m.LastError = e.what();
        AppendClientLog(web::ClientLog::kFailedQuery, m.DataFolder, prefix + m.LastError);
        return failure;
    }
}
}  // namespace

int TUniMainModule::SessionGetNextID(const std::string& TableName, const std::string& FieldName,
                                     const std::string& Criteria) {
    return Logged(*this, "Get_Next_ID:", 0, [&] { return Conn.GetNextID(TableName, FieldName, Criteria).toInt(); });
}

int TUniMainModule::SessionDCount(const std::string& TableName, const std::string& Criteria) {
    return Logged(*this, "DCount:", 0, [&] { return Conn.DCount(TableName, Criteria); });
}

db::Money TUniMainModule::SessionDSum(const std::string& TableName, const std::string& FieldName,
                                      const std::string& Criteria) {
    return Logged(*this, "DSum:", db::Money(), [&] { return Conn.DSum(TableName, FieldName, Criteria).toMoney(); });
}

std::string TUniMainModule::SessionDLookup(const std::string& TableName, const std::string& FieldName,
                                           const std::string& Criteria) {
    return Logged(*this, "DLookUp:", std::string(), [&] {
        // Without a connection the lookup is not tried, and the empty text comes back with nothing
        // logged.
        return Conn.Connected() ? Conn.DLookup(TableName, FieldName, Criteria).toString() : std::string();
    });
}

std::string TUniMainModule::SessionDMax(const std::string& TableName, const std::string& FieldName,
                                        const std::string& Criteria) {
    return Logged(*this, "DMax:", std::string(), [&] {
        return Conn.Connected() ? Conn.DMax(TableName, FieldName, Criteria).toString() : std::string();
    });
}

bool TUniMainModule::SessionExec(int UserNo, const std::string& SQL) {
    // result is what Exec returned. failed also covers a statement that ran but whose success line
    // could not be written; the fail line is then still tried, and the result stays true.
    bool result = false, failed = false;
    std::string message;
    try {
        result = Conn.Exec(SQL);
        if (!result) {
            failed = true;
            message = Conn.ErrorMessage;
        } else if (!HistoryLog(UserNo, " Exec:Success| " + SQL, &message)) {
            failed = true;  // the statement ran; its history line is lost
        }
    } catch (const std::exception& e) {
        failed = true;
        message = e.what();
    }
    if (failed) {
        LastError = message;
        AppendClientLog(web::ClientLog::kFailedQuery, DataFolder, "Exec:" + message + SQL);
        HistoryLog(UserNo, " Exec:Fail| " + SQL);
    }
    return result;
}

void TUniMainModule::NowAsInts(int& Date, int& Time) const {
    const db::DateTime now = NowDateTime();
    Date = DateToInt(now);
    Time = TimeToInt(now);
}

bool TUniMainModule::HistoryLog(int UserNo, std::string_view Text, std::string* Error) {
    // Floor-plan state statements count as logged without any line being written.
    if (IsFloorPlanStateStatement(Text)) return true;
    int date = 0, time = 0;
    NowAsInts(date, time);
    return AppendDataLog(DataFolder, kHistoryLogName, HistoryLine(UserNo, date, time, Text), Error);
}

TUniMainModule* GetMainModule() {
    web::Session* s = web::CurrentSession();
    // Gives nullptr when no session runs on this thread; otherwise the module that the session
    // holds as its state.
    return s ? s->State<TUniMainModule>() : nullptr;
}

bool SessionIsArabic() { return web::SessionRightToLeft(); }

TUniMainModule& StartMainModule(web::Session& Session) {
    auto module = std::make_shared<TUniMainModule>(Session);
    // The module is attached before creation runs, so the session owns it from the start. The
    // returned reference lives as long as the session keeps that state.
    Session.SetState(module);
    module->UniGUIMainModuleCreate();
    return *module;
}
