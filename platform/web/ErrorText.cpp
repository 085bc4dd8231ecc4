/*
 * Chooses the text an error box shows, and routes the failure's own text to the client's log or
 * the error log.
 */
#include "platform/web/ErrorText.h"

#include "platform/db/DbError.h"
#include "platform/db/DbMessages.h"
#include "platform/web/ClientLog.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Form.h"
#include "platform/web/Session.h"

namespace web {

std::string ShownErrorText(const std::exception& e, bool rightToLeft, const Form* window, const BiText& maybeStored) {
    const auto* failure = dynamic_cast<const db::DbError*>(&e);
    // Only this SQL state uses the maybe-stored wording; an empty caller text defers to the
    // window's own text.
    if (failure && failure->sqlState() == db::sqlstate::kCommitOutcomeUnknown) {
        const BiText& own = maybeStored.en.empty() && window ? window->MaybeStoredText() : maybeStored;
        if (!own.en.empty()) return own.Pick(rightToLeft);
    }
    std::string text = db::UserMessage(e, rightToLeft);
    // An empty UserMessage means there is no known text, so the general line follows.
    if (!text.empty()) return text;
    return rightToLeft ? "تعذر إتمام هذه العملية. التفاصيل في سجل الخادم."
                       : "The action could not be completed. The details are in the server's log.";
}

void LogFailure(const std::exception& e, const std::string& where) {
    if (!dynamic_cast<const db::DbError*>(&e)) return LogError("Error: " + where + e.what());
    const std::string line = "Database: " + where + e.what();
    // Database failures go to the current client's failed-query log; when that returns false, they
    // reach the general error log.
    if (!LogForCurrentClient(ClientLog::kFailedQuery, line)) LogError(line);
}

std::string UserErrorText(const std::exception& e, const std::string& where, const BiText& maybeStored) {
    // Failures whose text is meant for users are shown as they are and not logged.
    if (!db::IsWrittenForUsers(e)) LogFailure(e, where);
    Session* s = CurrentSession();
    return ShownErrorText(e, s && s->RightToLeft(), s ? s->ActiveForm() : nullptr, maybeStored);
}

std::string NotDoneErrorText(const std::string& NotDone, const std::exception& e, const std::string& where) {
    const auto* failure = dynamic_cast<const db::DbError*>(&e);
    const bool mayBeDone = failure && db::MayHaveCommitted(failure->sqlState());
    // For example, "Not saved: " comes before the message, unless the SQL state says the commit
    // may have gone through; then only the message is returned.
    return (mayBeDone ? std::string() : NotDone) + UserErrorText(e, where);
}

}  // namespace web
