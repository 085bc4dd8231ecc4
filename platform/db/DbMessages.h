#pragma once
// What a user is told of a failure of the data layer, in the session's language. The text of
// an engine, a driver or the data layer itself never reaches a user: callers write it to the
// log. Only a value refused with a text written for users (ValueRefused) is shown as it is.
#include <exception>
#include <string>

namespace db {

// The user's text for an error of the data layer: a refused value's own text, otherwise the
// text for its SQLSTATE (the whole code first, then its class), or the general one when it has
// none. Empty when the exception is no DbError.
std::string UserMessage(const std::exception& e, bool rightToLeft);
// Whether the exception's own text is written for users (a box may show it as it is).
bool IsWrittenForUsers(const std::exception& e);

}  // namespace db
