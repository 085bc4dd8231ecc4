/*
 * Reads and writes single values of the program ini file named by AppIniFile, so InitLibraryPaths
 * must have run first. Each typed overload turns its value into text with IntToText, FloatToText,
 * BoolToText or Variant::toString. It then forwards to the string overload, so every read and
 * every write reaches the ini layer in one place.
 */
#include "complib/T11_Ini.h"

#include "complib/T11_Globals.h"
#include "complib/T11_Text.h"
#include "platform/os/IniFile.h"

std::string ReadIniValue(const std::string& section, const std::string& ident, const std::string& defaultValue) {
    return os::IniReadString(AppIniFile, section, ident, defaultValue);
}
// A null pointer reads as an empty default. Without this overload a string literal would pick the
// bool overload, since pointer-to-bool is a standard conversion and beats the conversion to
// std::string.
std::string ReadIniValue(const std::string& section, const std::string& ident, const char* defaultValue) {
    return ReadIniValue(section, ident, std::string(defaultValue ? defaultValue : ""));
}
std::string ReadIniValue(const std::string& section, const std::string& ident, std::int64_t defaultValue) {
    return ReadIniValue(section, ident, IntToText(defaultValue));
}
// An exact int overload keeps an int argument from being ambiguous between the int64_t, double and
// bool overloads.
std::string ReadIniValue(const std::string& section, const std::string& ident, int defaultValue) {
    return ReadIniValue(section, ident, IntToText(defaultValue));
}
std::string ReadIniValue(const std::string& section, const std::string& ident, double defaultValue) {
    return ReadIniValue(section, ident, FloatToText(defaultValue));
}
std::string ReadIniValue(const std::string& section, const std::string& ident, bool defaultValue) {
    return ReadIniValue(section, ident, BoolToText(defaultValue));
}
std::string ReadIniValue(const std::string& section, const std::string& ident, const db::Variant& defaultValue) {
    return ReadIniValue(section, ident, defaultValue.toString());
}

// Every write overload ends here, so each write carries the owner-only option.
void WriteIniValue(const std::string& section, const std::string& ident, const std::string& value) {
    // The program ini may hold a letter-coded database login: only its owner may read it.
    os::IniWriteString(AppIniFile, section, ident, value, {.ownerOnly = true});
}
void WriteIniValue(const std::string& section, const std::string& ident, const char* value) {
    WriteIniValue(section, ident, std::string(value ? value : ""));
}
void WriteIniValue(const std::string& section, const std::string& ident, std::int64_t value) {
    WriteIniValue(section, ident, IntToText(value));
}
void WriteIniValue(const std::string& section, const std::string& ident, int value) {
    WriteIniValue(section, ident, IntToText(value));
}
void WriteIniValue(const std::string& section, const std::string& ident, double value) {
    WriteIniValue(section, ident, FloatToText(value));
}
void WriteIniValue(const std::string& section, const std::string& ident, bool value) {
    WriteIniValue(section, ident, BoolToText(value));
}
void WriteIniValue(const std::string& section, const std::string& ident, const db::Variant& value) {
    WriteIniValue(section, ident, value.toString());
}
