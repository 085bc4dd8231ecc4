#pragma once
// Unique temporary file names for uploaded pictures, in the "Temp" folder of the program.
#include <string>

// FullPath: AppPath + "Temp/" + 32 upper-case hexadecimal digits of a new GUID + Ext (the
// folder is created when missing); otherwise the 32 digits alone, without Ext.
std::string GenFilename(const std::string& Ext, bool FullPath);
