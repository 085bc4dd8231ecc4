#pragma once
// The pure parts of a session's start: where its data folder is, and the key under which the
// program ini keeps the language of a client machine.
#include <string>
#include <string_view>

struct DataFolderResult {
    std::string folder;    // always ends with "/"
    bool refused = false;  // a Windows drive or network value was given; the default is used
};

// Resolves the "DatabasePath.ini" value against the program folder (which ends with "/"):
// empty → the program folder; ".\" or "./" → below the program folder; each leading "..\"
// takes one folder off the program folder; a leading "\" or "/" is absolute from "/"; a drive
// letter ("D:") or a network path ("\\server") cannot be reached here and gives the default
// (program folder + "files/"); anything else is below the program folder. "\" becomes "/".
DataFolderResult ResolveDataFolder(std::string_view Value, std::string_view ProgramFolder);

// The data folder that "files/DatabasePath.ini" under the program folder names (section
// "path", key "current", default "files"); Value receives the raw ini value.
DataFolderResult ReadDataFolder(const std::string& ProgramFolder, std::string* Value = nullptr);

// The client address as it may stand in an ini key: only hexadecimal digits, ".", ":" and "/"
// are kept (an address, or an IPv6 client's /64, is all the key may carry); an IPv4 address
// mapped into IPv6 is given as plain IPv4; nothing left gives "127.0.0.1".
std::string SafeClientAddress(std::string_view PeerAddress);

// "RTL_" + ClientIP + "_" + Part2 + "_" + Part3 + "_" + Part4.
std::string BuildLanguageKey(std::string_view ClientIP, std::string_view Part2, std::string_view Part3,
                             std::string_view Part4);
