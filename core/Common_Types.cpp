/*
 * Session-wide services: language choice, message boxes, aborting the current action, trace
 * logging, one-value database helpers, date and time text, permissions and named procedures. Each
 * of these reads the session through GetMainModule and has a fixed fallback when there is none.
 * Boxes go through ShowBox to the current web session, or to standard error outside one. The abort
 * helpers show their box first and then throw os::EAbort, which ends the action without a further
 * message.
 */
#include "core/Common_Types.h"

#include <cstdio>
#include <exception>

#include "complib/T11_Dates.h"
#include "core/Common_Text.h"
#include "core/MainModule.h"
#include "core/Screen_Registry.h"
#include "core/Session_Log.h"
#include "platform/os/Abort.h"
#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace {

struct TranslatedMessage {
    const char* english;
    const char* arabic;
};
// TranslatedMsgAndAbort looks English texts up here by exact, case-sensitive equality.
constexpr TranslatedMessage kTranslatedMessages[] = {
    {"Port already used by another program", "رقم البورت مشغول بواسطة برنامج اخر"},
    {"You have no premission to do this task", "ليس لديك الصلاحية لتنفيذ هذا الامر"},
    {"Select directory", "اختيار مجلد"},
    {"You do not have permission to do this task", "ليس لديك الصلاحية لعمل هذه الوظيفة"},
    {"Data Already used.It will not be deleted", "البيان مستخدم بالفعل . لن يتم حذف البيان"},
};

// Exceptions from showing are swallowed, so catch handlers elsewhere can report through this
// without risking a second throw.
void ShowBox(const std::string& Text, web::MessageKind Kind) {
    try {
        if (web::Session* s = web::CurrentSession()) s->ShowMessage(Text, Kind);
        else std::fprintf(stderr, "Torvane: %s\n", Text.c_str());
    } catch (...) {
        // A message that cannot be shown must not turn into another failure.
    }
}

}  // namespace

const std::string& LangText(const std::string& ArabicText, const std::string& EnglishText) {
    const TUniMainModule* m = GetMainModule();
    // The result refers to one of the two arguments, so it stays valid only as long as that
    // argument does.
    return m && m->RTL() ? ArabicText : EnglishText;
}

// Form is ignored; every box is error-kind and goes to the current session.
void ShowMsg(const std::string& Text, web::Form*) { ShowBox(Text, web::MessageKind::Error); }

void ShowMsgOn(web::Form* Form, const std::string& Text) { ShowMsg(Text, Form); }

void MsgAndAbort(const std::string& Text, web::Form* Form) {
    ShowMsgOn(Form, Text);
    // The throw comes after the box, so the user sees the text before the action unwinds.
    throw os::EAbort();
}

void RefuseTypedText(web::Control& Control, const std::string& Text, web::Form* Form) {
    // The owning form marks the control refused before the box and the abort.
    if (web::Form* owner = Control.OwnerForm()) owner->RefuseInput(Control, Text);
    MsgAndAbort(Text, Form);
}

void TranslatedMsgAndAbort(const std::string& EnglishText, web::Form* Form) {
    const TUniMainModule* m = GetMainModule();
    if (m && m->RTL()) {
        // Because MsgAndAbort never returns, the first match ends the call. With no match in an
        // Arabic session, the English text is shown without Form; outside an Arabic session it
        // keeps Form.
        for (const auto& t : kTranslatedMessages)
            if (EnglishText == t.english) MsgAndAbort(t.arabic, Form);
        MsgAndAbort(EnglishText, nullptr);
    }
    MsgAndAbort(EnglishText, Form);
}

void ErrorMsgAndAbort(const std::string& Text, web::Form*) {
    // Unlike MsgAndAbort, the box is info-kind, and Form is not used.
    ShowBox(Text, web::MessageKind::Info);
    throw os::EAbort();
}

void WriteLog(const std::string& Line) {
    const TUniMainModule* m = GetMainModule();
    // Without a main module there is no data folder, so the line goes to standard error.
    if (!m) {
        std::fprintf(stderr, "Torvane: %s\n", Line.c_str());
        return;
    }
    AppendDataLog(m->DataFolder, kTraceLogName, Line);
}

void WriteFailedQueryLog(const std::string& Line) {
    // Falls back to WriteLog when the per-client log does not take the line.
    if (!web::LogForCurrentClient(web::ClientLog::kFailedQuery, Line)) WriteLog(Line);
}

db::Variant DbLookup(const std::string& TableName, const std::string& FieldName, const std::string& Criteria) {
    TUniMainModule* m = GetMainModule();
    // Without a main module the results are the empty text, 0, 0, an empty Money and false.
    return m ? db::Variant(m->SessionDLookup(TableName, FieldName, Criteria)) : db::Variant(std::string());
}

db::Variant DbNextID(const std::string& TableName, const std::string& FieldName, const std::string& Criteria) {
    TUniMainModule* m = GetMainModule();
    return db::Variant(m ? m->SessionGetNextID(TableName, FieldName, Criteria) : 0);
}

int DbCount(const std::string& TableName, const std::string& Criteria) {
    TUniMainModule* m = GetMainModule();
    return m ? m->SessionDCount(TableName, Criteria) : 0;
}

db::Money DbSum(const std::string& TableName, const std::string& FieldName, const std::string& Criteria) {
    TUniMainModule* m = GetMainModule();
    return m ? m->SessionDSum(TableName, FieldName, Criteria) : db::Money();
}

bool DbExec(const std::string& SQL) {
    TUniMainModule* m = GetMainModule();
    return m && m->SessionExec(0, SQL);
}

void DbExecOrAbort(const std::string& SQL, web::Form* Form) {
    TUniMainModule* m = GetMainModule();
    if (!m) throw os::EAbort();
    // The error is cleared first so FailureUserText describes this statement and not an earlier
    // one. With no main module the action aborts without a box.
    m->Conn.ClearError();
    if (!m->SessionExec(0, SQL)) MsgAndAbort(m->Conn.FailureUserText(), Form);
}

void IntDateToText(int Date, std::string& Text) {
    const TUniMainModule* m = GetMainModule();
    Text = DateIntText(Date, m && m->RTL());
}

void IntTimeToText(int Time, std::string& Text) {
    const TUniMainModule* m = GetMainModule();
    Text = TimeIntText(Time, m && m->SetupData.TimeAM_PM);
}

int TimeToIntHMS(db::DateTime Time) {
    const db::DateTimeParts p = Time.parts();
    // For example, 13:05:09 gives 130509.
    return p.hour * 10000 + p.minute * 100 + p.second;
}

int DayOfDate(int Date) { return DayOfDateInt(Date); }

bool CheckPermission(std::string_view ScreenKey, std::string_view Action) {
    const TUniMainModule* m = GetMainModule();
    // Without a main module every permission check passes.
    return !m || CheckPermission(m->UserRightsArray, ScreenKey, Action);
}

std::string GetScreenName(std::string_view Key) {
    const TUniMainModule* m = GetMainModule();
    return GetScreenName(Key, m && m->RTL());
}

void CallRegisteredProc(std::string_view Name) {
    // A registered procedure is called and nothing is shown; an unknown name shows a box naming
    // it.
    if (const ProcListItemRec* p = ProcRegistry().Find(Name)) {
        p->Proc_Ptr();
        return;
    }
    ShowMsgOn(nullptr, "The specified procedure [" + std::string(Name) + "] not registered.");
}

bool NobodyLoggedIn() {
    const TUniMainModule* m = GetMainModule();
    // A User_id of 0 counts as nobody logged in.
    return !m || m->UserInfo.User_id == 0;
}
