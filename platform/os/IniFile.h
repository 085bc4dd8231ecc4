#pragma once
// Ini files with the behaviour of the Windows profile functions that the system's
// configuration files rely on: section and key names ignore letter case, values are
// trimmed, a write creates the file and the section when missing, and every other line
// (comments, blank lines, foreign sections) is kept as it was. Files are UTF-8 (a byte
// order mark is kept). Writes in the process are serialised by one lock and replace the file
// atomically (temporary file in the same folder, then rename), so a reader never sees half a
// file. A file read before is kept parsed while it stays as it was (its identity, size and
// time of change), so that reads cost no opening and parsing.
#include <string>
#include <vector>

namespace os {

struct IniWriteOptions {
    // Create (or tighten) the file with mode 0600: for files that hold credentials.
    bool ownerOnly = false;
};

// The value of Key in Section, trimmed; Default when the file, the section or the key is
// missing. When a section or key occurs twice, the first one counts.
std::string IniReadString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue);
// The value as a decimal (or 0x / $ hexadecimal) integer; Default when missing or not a number.
long long IniReadInteger(const std::string& file, const std::string& section, const std::string& key,
                         long long defaultValue);
// Booleans are stored as integers: any non-zero integer is true.
bool IniReadBool(const std::string& file, const std::string& section, const std::string& key, bool defaultValue);

// Sets Key in Section to Value. Throws std::invalid_argument for a name or value that
// would break the file's structure (line breaks, "=" or "]" in names, empty names), and
// std::system_error when the file cannot be written; the old file is then left as it was.
void IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value, IniWriteOptions options = {});
void IniWriteInteger(const std::string& file, const std::string& section, const std::string& key, long long value,
                     IniWriteOptions options = {});
void IniWriteBool(const std::string& file, const std::string& section, const std::string& key, bool value,
                  IniWriteOptions options = {});

// Sets Key in Section as IniWriteString does, in a section kept as a bounded record of what was
// written last: Key's line moves to the end of the section, and of the section's keys whose
// names start with `prefix` only the last `most` stay (the ones written longest ago go). Other
// lines of the section stay as they are.
void IniWriteKeepingNewest(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value, const std::string& prefix, size_t most);

// Section names in file order, and the key names of one section in order.
std::vector<std::string> IniReadSections(const std::string& file);
std::vector<std::string> IniReadKeys(const std::string& file, const std::string& section);
bool IniSectionExists(const std::string& file, const std::string& section);

// Removes one key, or a whole section with its keys; nothing happens when missing.
void IniDeleteKey(const std::string& file, const std::string& section, const std::string& key);
void IniEraseSection(const std::string& file, const std::string& section);

}  // namespace os
