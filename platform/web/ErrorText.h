#pragma once
// The text an error box shows for a failure: always the project's own, in the session's
// language, with no class or layer prefix. A database failure gets its DbMessages text, a
// value refused with a text written for users keeps that text, anything else (a standard
// exception, a file or report error) says that the action could not be completed.
#include <exception>
#include <string>

#include "platform/web/BiText.h"

namespace web {

class Form;

// The shown text in the given language; nothing is logged. A commit that may have stored the
// action (the connection lost while the server answered it) is told in maybeStored's words,
// else in those of the window it was done in (Form::MaybeStoredText), else in general ones.
std::string ShownErrorText(const std::exception& e, bool rightToLeft, const Form* window = nullptr,
                           const BiText& maybeStored = {});
// The shown text in the language of the session on this thread, for an action of its active
// window; the failure's own text goes to the error log when the box does not show it, after
// `where` (the routine, the statement): that is for whoever reads the log, never for the box.
std::string UserErrorText(const std::exception& e, const std::string& where = {}, const BiText& maybeStored = {});
// UserErrorText after NotDone, the words that say the action was not carried out ("Not saved: ").
// A commit that may have stored the action (db::MayHaveCommitted) gets its own text alone, which
// says so: those words would contradict it.
std::string NotDoneErrorText(const std::string& NotDone, const std::exception& e, const std::string& where = {});
// Writes the failure's own text to the error log, after `where`.
void LogFailure(const std::exception& e, const std::string& where = {});

}  // namespace web
