/*
 * Turns the DatabasePath.ini value into a data folder, and client addresses and language keys into
 * text fit for ini keys. Only ReadDataFolder touches the disk; the rest is string work.
 * Backslashes become slashes before any rule is tried, and every returned folder ends with "/".
 */
#include "core/Session_Paths.h"

#include <algorithm>
#include <cctype>

#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string Slashes(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The folder above a folder path ending with "/" ("/srv/app/" → "/srv/"; "/" stays "/").
std::string Parent(const std::string& folder) {
    // An empty folder or "/" comes back unchanged, so surplus "../" steps stop at the root.
    if (folder.size() <= 1) return folder;
    // Searching from size()-2 skips the trailing "/": in "/srv/app/" the slash at index 4 is
    // found, giving "/srv/".
    size_t p = folder.find_last_of('/', folder.size() - 2);
    return p == std::string::npos ? std::string("/") : folder.substr(0, p + 1);
}

}  // namespace

DataFolderResult ResolveDataFolder(std::string_view Value, std::string_view ProgramFolder) {
    const std::string program = WithSlash(Slashes(ProgramFolder));
    std::string v = Slashes(Value);
    if (v.empty()) return {program};
    // This runs after the slash conversion, so "D:\data" is caught here, and "\\server\share", now
    // "//server/share", by the next test; both give program + "files/" with refused set.
    const bool drive = v.size() >= 2 && v[1] == ':' && std::isalpha(static_cast<unsigned char>(v[0]));
    if (drive || v.rfind("//", 0) == 0) return {program + "files/", true};
    if (v.front() == '/') return {WithSlash(v)};
    // With program "/srv/app/", ".\data" gives "/srv/app/data/".
    if (v.rfind("./", 0) == 0) return {WithSlash(program + v.substr(2))};
    if (v.rfind("../", 0) == 0) {
        std::string folder = program;
        // Each leading "../" climbs one folder: "../../x" with program "/srv/app/" gives "/srv/",
        // then "/", then "/x/".
        while (v.rfind("../", 0) == 0) {
            folder = Parent(folder);
            v.erase(0, 3);
        }
        return {WithSlash(folder + v)};
    }
    return {WithSlash(program + v)};
}

std::string SafeClientAddress(std::string_view PeerAddress) {
    std::string address;
    for (char c : PeerAddress)
        if (std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '/') address += c;
    constexpr std::string_view kMapped = "::ffff:";
    if (address.size() > kMapped.size() &&
        os::EqualsIgnoreCase(std::string_view(address).substr(0, kMapped.size()), kMapped) &&
        address.find('.') != std::string::npos)
        address.erase(0, kMapped.size());
    return address.empty() ? "127.0.0.1" : address;
}

std::string BuildLanguageKey(std::string_view ClientIP, std::string_view Part2, std::string_view Part3,
                             std::string_view Part4) {
    std::string key = "RTL_";
    key.append(ClientIP).append("_").append(Part2).append("_").append(Part3).append("_").append(Part4);
    return key;
}

DataFolderResult ReadDataFolder(const std::string& ProgramFolder, std::string* Value) {
    // The value defaults to "files", so a missing file or key gives program + "files/".
    const std::string pathIni = os::ResolveFileIgnoringCase(ProgramFolder, "files/DatabasePath.ini");
    const std::string value = os::IniReadString(pathIni, "path", "current", "files");
    if (Value) *Value = value;
    return ResolveDataFolder(value, ProgramFolder);
}
