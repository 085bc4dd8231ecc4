#include "core/DB_Table_Operation.h"

#include <filesystem>

#include "complib/T11_Globals.h"
#include "platform/os/TempNames.h"

std::string GenFilename(const std::string& Ext, bool FullPath) {
    const std::string folder = AppPath + "Temp/";
    std::filesystem::create_directories(folder);
    const std::string digits = os::NewGuidHex();
    return FullPath ? folder + digits + Ext : digits;
}
