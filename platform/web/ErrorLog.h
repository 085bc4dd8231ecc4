#pragma once
// Where the web layer reports exceptions that escaped an event handler. The application
// points it at its trace log; until then lines go to standard error.
#include <functional>
#include <string>

namespace web {

using ErrorLogger = std::function<void(const std::string& line)>;

void SetErrorLogger(ErrorLogger logger);  // nullptr restores standard error
void LogError(const std::string& line);

}  // namespace web
