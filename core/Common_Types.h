#pragma once
// The common services every form uses through the session: the text of the session's language,
// error boxes with and without the silent abort, the trace log, the permission check and the
// named procedures.
#include <string>
#include <string_view>

#include "platform/db/DateTime.h"
#include "platform/db/Money.h"
#include "platform/db/Variant.h"

namespace web {
class Control;
class Form;
}  // namespace web

// ArabicText in an Arabic session, else EnglishText (English without a session).
const std::string& LangText(const std::string& ArabicText, const std::string& EnglishText);

// An error box with Text (owner: Form, or the main form); never throws.
void ShowMsg(const std::string& Text, web::Form* Form = nullptr);
void ShowMsgOn(web::Form* Form, const std::string& Text);
// The error box, then the silent abort of the current action (throws os::EAbort).
[[noreturn]] void MsgAndAbort(const std::string& Text, web::Form* Form = nullptr);
// MsgAndAbort with the Arabic text of a known English message in an Arabic session.
[[noreturn]] void TranslatedMsgAndAbort(const std::string& EnglishText, web::Form* Form = nullptr);
// A typed text Control refuses (no amount, no number): MsgAndAbort, the text staying in view
// marked as refused; its window's actions wait until it is typed again or discarded, so a
// Save pressed with it never runs on the value kept before it (web::Form::RefuseInput).
[[noreturn]] void RefuseTypedText(web::Control& Control, const std::string& Text, web::Form* Form = nullptr);
// An information box, then the silent abort.
[[noreturn]] void ErrorMsgAndAbort(const std::string& Text, web::Form* Form = nullptr);

// Appends Line to the trace log "Torvane.LOG" of the session's data folder. A line that cannot
// be written is reported on standard error and never stops the caller.
void WriteLog(const std::string& Line);
// A failed statement's line: inside a session's event tallied per client (the first of a minute
// in full, then a count), elsewhere as WriteLog.
void WriteFailedQueryLog(const std::string& Line);

// One-value helpers over the session's connection (failures give 0, the empty text or false;
// see the session module's logged operations). Outside a session they give the failure value.
db::Variant DbLookup(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
db::Variant DbNextID(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
int DbCount(const std::string& TableName, const std::string& Criteria);
db::Money DbSum(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
// Runs a statement script through the session (user number 0 in the history log).
bool DbExec(const std::string& SQL);
// DbExec for a statement an action of the user stands on: when it fails, the user is told in
// one box (the project's text for the failure, in the session's language) and the action ends
// (os::EAbort).
void DbExecOrAbort(const std::string& SQL, web::Form* Form = nullptr);

// Integer dates and times as the session shows them: "yyyy-mm-dd" (Arabic) or "dd-mm-yyyy",
// and "h:nn" or "h:nn AM" when the session's settings use a 12-hour clock.
void IntDateToText(int Date, std::string& Text);
void IntTimeToText(int Time, std::string& Text);
// Hours * 10000 + minutes * 100 + seconds of a time of day.
int TimeToIntHMS(db::DateTime Time);
int DayOfDate(int Date);

// True outside a session and while the session's user has not logged in.
bool NobodyLoggedIn();
// The right of the session's user for a screen key and an action word.
bool CheckPermission(std::string_view ScreenKey, std::string_view Action);
// The screen's name in the session's language.
std::string GetScreenName(std::string_view Key);
// Calls the named procedure (letter case ignored) or shows that it is not registered.
void CallRegisteredProc(std::string_view Name);
