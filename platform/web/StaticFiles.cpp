#include "platform/web/StaticFiles.h"

#include <algorithm>
#include <regex>
#include <strings.h>

namespace web {

std::vector<StaticRoute> StaticFiles::Defaults(const std::filesystem::path& appDir) {
    return {
        {"/client/", appDir / "client", ""},
        {"/imgs/", appDir / "imgs", ""},
        {"/files/Graphics/", appDir / "files" / "Graphics", ""},
        {"/files/", appDir / "files", "^[0-9A-Fa-f]{32}\\.(png|jpg|jpeg|gif|bmp|ico|PNG|JPG|JPEG|GIF|BMP|ICO)$"},
    };
}

std::optional<std::filesystem::path> StaticFiles::Resolve(const std::string& urlPath) const {
    for (const auto& r : routes_) {
        if (urlPath.size() <= r.urlPrefix.size() ||
            strncasecmp(urlPath.c_str(), r.urlPrefix.c_str(), r.urlPrefix.size()) != 0)
            continue;
        std::string rest = urlPath.substr(r.urlPrefix.size());
        if (!r.namePattern.empty() && !std::regex_match(rest, std::regex(r.namePattern))) continue;
        if (auto found = FindFile(r.folder, rest)) return found;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> StaticFiles::FindFile(const std::filesystem::path& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    if (relative.empty() || relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> segs;
    size_t start = 0;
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
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".gif", "image/gif"}, {".bmp", "image/bmp"}, {".ico", "image/x-icon"}, {".svg", "image/svg+xml"},
        {".pdf", "application/pdf"}, {".csv", "text/csv; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
        {".woff2", "font/woff2"},
    };
    for (auto& [e, t] : types)
        if (ext == e) return t;
    return "application/octet-stream";
}

}  // namespace web
