#pragma once
// Files the server hands out without a session: only those under the listed routes, by
// exact file (no listings), never with "..", "\" or hidden names. File names are matched
// without regard to letter case, as the program's resources are named in mixed case.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct StaticRoute {
    std::string urlPrefix;                            // "/imgs/" (compared ignoring case)
    std::filesystem::path folder;                     // where those files are
    std::function<bool(const std::string&)> accepts;  // what the rest of the path may be; empty = any
};

class StaticFiles {
public:
    explicit StaticFiles(std::vector<StaticRoute> routes);
    ~StaticFiles();
    // The program folder's public parts: the client, imgs/, files/Graphics/ and uploaded
    // logos (files/<32 hex digits>.<picture extension>).
    static std::vector<StaticRoute> Defaults(const std::filesystem::path& appDir);

    std::optional<std::filesystem::path> Resolve(const std::string& urlPath) const;

    // Finds a file below folder by relative path segments, ignoring letter case; refuses
    // unsafe segments and anything that leaves the folder through a link.
    static std::optional<std::filesystem::path> FindFile(const std::filesystem::path& folder,
                                                         const std::string& relative);
    static std::string ContentType(const std::filesystem::path& file);

    // A file's bytes as sent, in the encoding asked for when its type is worth compressing
    // ("br", "gzip" or "" for plain). Text files are compressed once and kept until they
    // change on disk; the ETag names the file's version and the encoding.
    struct Content {
        std::string body, type, etag, encoding;
    };
    std::optional<Content> Read(const std::filesystem::path& file, const std::string& encoding) const;
    // Whether an If-None-Match header names this ETag (or "*").
    static bool Matches(const std::string& ifNoneMatch, const std::string& etag);

private:
    struct Kept;
    std::vector<StaticRoute> routes_;
    mutable std::mutex mu_;
    mutable std::map<std::filesystem::path, std::shared_ptr<Kept>> kept_;
};

}  // namespace web
