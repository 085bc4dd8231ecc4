/*
 * Maps request paths to files under the listed routes and reads them for sending. Resolve tries
 * the routes in order and passes the rest of the path to FindFile, which walks it segment by
 * segment, matches names ignoring case and refuses results outside the route's folder. Read
 * derives a version from stat. Compressible types asked for in an encoding are cached per path in
 * a Kept entry, whose plain text and packed forms are refreshed together when that version
 * changes. Matches checks a request's If-None-Match against the ETag that Read made.
 */
#include "platform/web/StaticFiles.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/web/HttpCompress.h"
#include "platform/web/HttpMessage.h"

namespace web {

namespace {

// An uploaded logo's name: 32 hex digits and a picture extension.
bool LogoName(const std::string& name) {
    // The first dot and the first non-hex character must both be at position 32, so exactly 32 hex
    // digits come before the dot. The whole tail after it is compared ignoring case, so an
    // extension in capitals passes and a second dot fails.
    size_t dot = name.find('.');
    if (dot != 32 || name.find_first_not_of("0123456789ABCDEFabcdef") != 32) return false;
    static const char* exts[] = {"png", "jpg", "jpeg", "gif", "bmp", "ico"};
    for (const char* e : exts)
        if (::strcasecmp(name.c_str() + 33, e) == 0) return true;
    return false;
}

bool ReadWhole(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    // out is left as it was when the file cannot be opened.
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// A text file as last read, with its compressed forms made as they are first asked for.
struct StaticFiles::Kept {
    // Guards this entry alone, so rereading and compressing one file do not hold mu_.
    std::mutex mu;
    std::string version;  // modification time and size
    std::string plain;
    std::map<std::string, std::string> packed;  // by encoding; empty when compressing failed
};

StaticFiles::StaticFiles(std::vector<StaticRoute> routes) : routes_(std::move(routes)) {}

StaticFiles::~StaticFiles() = default;

std::vector<StaticRoute> StaticFiles::Defaults(const std::filesystem::path& appDir) {
    return {
        {"/client/", appDir / "client", nullptr},
        {"/imgs/", appDir / "imgs", nullptr},
        {"/files/Graphics/", appDir / "files" / "Graphics", nullptr},
        {"/files/", appDir / "files", LogoName},
    };
}

std::optional<std::filesystem::path> StaticFiles::Resolve(const std::string& urlPath) const {
    for (const auto& r : routes_) {
        // The path must be longer than the prefix. A matching route whose file is not found falls
        // through: "/files/Graphics/a.png" missing there is then offered to "/files/", whose
        // LogoName refuses "Graphics/a.png".
        if (urlPath.size() <= r.urlPrefix.size() ||
            strncasecmp(urlPath.c_str(), r.urlPrefix.c_str(), r.urlPrefix.size()) != 0)
            continue;
        std::string rest = urlPath.substr(r.urlPrefix.size());
        if (r.accepts && !r.accepts(rest)) continue;
        if (auto found = FindFile(r.folder, rest)) return found;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> StaticFiles::FindFile(const std::filesystem::path& folder,
                                                           const std::string& relative) {
    namespace fs = std::filesystem;
    if (relative.empty() || relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> segs;
    size_t start = 0;
    // Segments must be non-empty and must not start with a dot, so "a//b", "a/" and "/a" fail too.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string seg = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg.empty() || seg[0] == '.') return std::nullopt;  // also "." and ".."
        segs.push_back(seg);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::error_code ec;
    fs::path cur = folder;
    for (const auto& seg : segs) {
        fs::path exact = cur / seg;
        // An exact name is tried first; otherwise cur is listed and its first case-insensitive
        // match is taken. A folder that cannot be listed yields no entries through ec.
        if (fs::exists(exact, ec)) {
            cur = exact;
            continue;
        }
        bool found = false;
        for (auto& e : fs::directory_iterator(cur, ec)) {
            if (strcasecmp(e.path().filename().c_str(), seg.c_str()) == 0) {
                cur = e.path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    // Links may have led elsewhere, so both ends are made canonical and the file must lie below
    // the folder, not at a relative path starting with "..".
    if (!fs::is_regular_file(cur, ec)) return std::nullopt;
    fs::path base = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    fs::path real = fs::canonical(cur, ec);
    if (ec) return std::nullopt;
    auto rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return real;
}

std::string StaticFiles::ContentType(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // Lowercased so ".PNG" finds ".png".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"},
        {".pdf", "application/pdf"},
        {".csv", "text/csv; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".woff2", "font/woff2"},
    };
    for (auto& [e, t] : types)
        if (ext == e) return t;
    return "application/octet-stream";
}

std::optional<StaticFiles::Content> StaticFiles::Read(const std::filesystem::path& file,
                                                      const std::string& encoding) const {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    char version[64];
    // Hex of modification seconds, nanoseconds and size; for example 0x10, 0x5 and 42 bytes give
    // "10-5-2a".
    std::snprintf(version, sizeof(version), "%llx-%llx-%llx", (unsigned long long)st.st_mtim.tv_sec,
                  (unsigned long long)st.st_mtim.tv_nsec, (unsigned long long)st.st_size);
    Content c;
    c.type = ContentType(file);
    c.etag = "\"" + std::string(version) + "\"";
    // Plain replies and types not worth compressing are read fresh on each call and never cached.
    if (encoding.empty() || !http::Compressible(c.type)) {
        if (!ReadWhole(file, c.body)) return std::nullopt;
        return c;
    }
    std::shared_ptr<Kept> kept;
    {
        // mu_ covers only finding or making the entry; the entry's own lock then covers the work.
        std::lock_guard<std::mutex> lock(mu_);
        auto& slot = kept_[file];
        if (!slot) slot = std::make_shared<Kept>();
        kept = slot;
    }
    std::lock_guard<std::mutex> lock(kept->mu);
    if (kept->version != version) {
        if (!ReadWhole(file, kept->plain)) return std::nullopt;
        kept->version = version;
        kept->packed.clear();
    }
    auto it = kept->packed.find(encoding);
    if (it == kept->packed.end()) {
        std::string packed;
        // A failed compression is kept as an empty string, so it is not retried until the version
        // changes. Such replies go out plain, with the unencoded ETag.
        if (!http::Compress(encoding, kept->plain, packed)) packed.clear();
        it = kept->packed.emplace(encoding, std::move(packed)).first;
    }
    if (it->second.empty()) {  // it could not be compressed: plain
        c.body = kept->plain;
        return c;
    }
    c.body = it->second;
    c.encoding = encoding;
    c.etag = "\"" + std::string(version) + "-" + encoding + "\"";
    return c;
}

bool StaticFiles::Matches(const std::string& ifNoneMatch, const std::string& etag) {
    // Each item is compared with the whole quoted ETag, encoding suffix included.
    for (std::string_view item : http::ListItems(ifNoneMatch)) {
        if (item == "*") return true;
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);  // a weak tag compares by its value
        if (item == etag) return true;
    }
    return false;
}

}  // namespace web
