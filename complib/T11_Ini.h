#pragma once
// The program ini file (AppIniFile): one value per call, section first. Values come back
// as text; a missing key gives the default converted to text. Errors of the ini layer (an
// unwritable file, a name that cannot be stored) reach the caller. The file is written
// with mode 0600, since it may hold a database login.
#include <cstdint>
#include <string>

#include "platform/db/Variant.h"

std::string ReadIniValue(const std::string& section, const std::string& ident, const std::string& defaultValue);
std::string ReadIniValue(const std::string& section, const std::string& ident, const char* defaultValue);
std::string ReadIniValue(const std::string& section, const std::string& ident, std::int64_t defaultValue);
std::string ReadIniValue(const std::string& section, const std::string& ident, int defaultValue);
std::string ReadIniValue(const std::string& section, const std::string& ident, double defaultValue);
std::string ReadIniValue(const std::string& section, const std::string& ident, bool defaultValue);
std::string ReadIniValue(const std::string& section, const std::string& ident, const db::Variant& defaultValue);

void WriteIniValue(const std::string& section, const std::string& ident, const std::string& value);
void WriteIniValue(const std::string& section, const std::string& ident, const char* value);
void WriteIniValue(const std::string& section, const std::string& ident, std::int64_t value);
void WriteIniValue(const std::string& section, const std::string& ident, int value);
void WriteIniValue(const std::string& section, const std::string& ident, double value);
void WriteIniValue(const std::string& section, const std::string& ident, bool value);  // "True" / "False"
void WriteIniValue(const std::string& section, const std::string& ident, const db::Variant& value);
