#pragma once
// Process-wide paths of the library.
//
// The paths are computed once at start, before the server accepts a request, by
// InitLibraryPaths(); nothing rewrites them afterwards. They carry the values every web
// session uses: the program ini "TorvaneWeb.ini", the library log "TorvaneWeb.LOG" and the
// report folder "files/Reports/" in the program folder. The second set of copies (the
// "60" names) is read by the second connection class and AppendLogLine.
#include <string>

extern const std::string& AppPath;      // program folder with a trailing "/"
extern const std::string& ReportsPath;  // AppPath + "files/Reports/"
extern const std::string& AppIniFile;   // AppPath + "TorvaneWeb.ini"
extern const std::string& AppName;      // AppPath + "TorvaneWeb"
extern const std::string& AppLogFile;   // AppPath + "TorvaneWeb.LOG"

extern const std::string& AppPath60;
extern const std::string& AppIniFile60;
extern const std::string& AppLogFile60;

// Computes every path global from the running program's folder; app/ calls it first.
void InitLibraryPaths();
// The same for a given program folder (tests, tools).
void InitLibraryPaths(const std::string& programFolder);
