#include "tests/support/PdfFiles.h"

#include <cstdio>

namespace testsupport {

std::string NewestPdfText(const std::filesystem::path& Folder) {
    std::filesystem::path newest;
    for (auto& e : std::filesystem::directory_iterator(Folder))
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

}  // namespace testsupport
