#pragma once
// The text pdftotext reads from the newest PDF of a folder ("" when there is none).
#include <cstdio>
#include <filesystem>
#include <string>

namespace floortest {

inline std::string NewestPdfText(const std::filesystem::path& folder) {
    std::filesystem::path newest;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".pdf" &&
            (newest.empty() || e.last_write_time() > std::filesystem::last_write_time(newest)))
            newest = e.path();
    if (newest.empty()) return {};
    std::string out;
    FILE* p = popen(("pdftotext -layout '" + newest.string() + "' -").c_str(), "r");
    if (!p) return {};
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace floortest
