#pragma once
// What a user is told of a failure of the data layer, in the session's language. The engine's
// or driver's own text never reaches a user: callers write it to the log. A failure raised by
// our own code without an SQLSTATE carries a text written for users and is shown as it is.
#include <exception>
#include <string>

namespace db {

// The user's text for an error of the data layer (a DbError by its SQLSTATE); nullptr-like
// empty result when the exception is no DbError.
std::string UserMessage(const std::exception& e, bool rightToLeft);
// Whether the exception is a DbError whose text comes from an engine or driver.
bool IsEngineError(const std::exception& e);

}  // namespace db
