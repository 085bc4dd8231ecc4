/*
 * Holds the library's process-wide file paths as private strings that InitLibraryPaths fills. They
 * are published through const references, so other code can read them but only the init functions
 * can write them.
 */
#include "complib/T11_Globals.h"

#include "platform/os/Paths.h"

namespace {
std::string g_appPath, g_reportsPath, g_appIniFile, g_appName, g_appLogFile;
std::string g_appPath60, g_appIniFile60, g_appLogFile60;
}  // namespace

const std::string& AppPath = g_appPath;
const std::string& ReportsPath = g_reportsPath;
const std::string& AppIniFile = g_appIniFile;
const std::string& AppName = g_appName;
const std::string& AppLogFile = g_appLogFile;
const std::string& AppPath60 = g_appPath60;
const std::string& AppIniFile60 = g_appIniFile60;
const std::string& AppLogFile60 = g_appLogFile60;

void InitLibraryPaths() { InitLibraryPaths(os::ProgramFolder()); }

void InitLibraryPaths(const std::string& programFolder) {
    std::string folder = os::ToSlashes(programFolder);
    // Guarantees one trailing slash so file names can be appended directly; an empty folder
    // becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    g_appPath = folder;
    g_reportsPath = folder + "files/Reports/";
    g_appIniFile = folder + "TorvaneWeb.ini";
    g_appName = folder + "TorvaneWeb";
    g_appLogFile = folder + "TorvaneWeb.LOG";
    g_appPath60 = g_appPath;
    g_appIniFile60 = g_appIniFile;
    g_appLogFile60 = g_appLogFile;
}
