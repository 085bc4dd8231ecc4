/*
 * Works out the program's own location, joins Windows-style relative paths onto a base, and looks
 * files up with case-insensitive matching. Every path goes through ToSlashes first, so "\" and "/"
 * behave the same. ResolveFileIgnoringCase builds on FindFileIgnoringCase and falls back to
 * JoinPath.
 */
#include "platform/os/Paths.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/os/Text.h"

namespace fs = std::filesystem;

namespace os {

std::string ProgramPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the result is empty, and ProgramFolder then also returns an
    // empty string.
    return ec ? std::string() : p.string();
}

std::string ProgramFolder() { return fs::path(ProgramPath()).parent_path().string(); }

std::string ToSlashes(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string JoinPath(const std::string& base, const std::string& relative) {
    std::string b = ToSlashes(base), r = ToSlashes(relative);
    if (!r.empty() && r[0] == '/') return r;
    if (b.empty()) return r;
    if (r.empty()) return b;
    // Only one trailing slash is dropped from base, so JoinPath("C:\dir\", "x") gives "C:/dir/x".
    if (b.back() == '/') b.pop_back();
    return b + "/" + r;
}

std::optional<std::string> FindFileIgnoringCase(const std::string& base, const std::string& relative) {
    std::vector<std::string> parts;
    std::string rel = ToSlashes(relative);
    size_t start = 0;
    // Splits rel at "/". Because the loop runs while start <= size, a trailing slash yields an
    // empty last part, which is skipped like "." parts. For example, ".\files\a.txt" gives
    // {"files", "a.txt"}, while a ".." anywhere refuses the whole lookup.
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }

    fs::path current = ToSlashes(base);
    std::error_code ec;
    for (const auto& part : parts) {
        fs::path exact = current / part;
        if (fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        std::optional<fs::path> found;
        // A directory that cannot be read ends the scan with nothing found. If several names
        // differ only in case, the first one in directory iteration order is taken.
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualsIgnoreCase(it->path().filename().string(), part)) {
                found = it->path();
                break;
            }
        }
        if (!found) return std::nullopt;
        current = *found;
    }
    // This check also covers a relative path with no parts, where current is the base itself.
    if (!fs::exists(current, ec)) return std::nullopt;
    return current.string();
}

std::string ResolveFileIgnoringCase(const std::string& base, const std::string& relative) {
    return FindFileIgnoringCase(base, relative).value_or(JoinPath(base, relative));
}

}  // namespace os
