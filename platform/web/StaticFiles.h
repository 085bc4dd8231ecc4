#pragma once
// Files the server hands out without a session: only those under the listed routes, by
// exact file (no listings), never with "..", "\" or hidden names. File names are matched
// without regard to letter case, as the program's resources are named in mixed case.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct StaticRoute {
    std::string urlPrefix;          // "/imgs/" (compared ignoring case)
    std::filesystem::path folder;   // where those files are
    std::string namePattern;        // a regular expression the rest must match; empty = any
};

class StaticFiles {
public:
    explicit StaticFiles(std::vector<StaticRoute> routes) : routes_(std::move(routes)) {}
    // The program folder's public parts: the client, imgs/, files/Graphics/ and uploaded
    // logos (files/<32 hex digits>.<picture extension>).
    static std::vector<StaticRoute> Defaults(const std::filesystem::path& appDir);

    std::optional<std::filesystem::path> Resolve(const std::string& urlPath) const;

    // Finds a file below folder by relative path segments, ignoring letter case; refuses
    // unsafe segments and anything that leaves the folder through a link.
    static std::optional<std::filesystem::path> FindFile(const std::filesystem::path& folder, const std::string& relative);
    static std::string ContentType(const std::filesystem::path& file);

private:
    std::vector<StaticRoute> routes_;
};

}  // namespace web
