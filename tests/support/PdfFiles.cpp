#include "tests/support/PdfFiles.h"

#include <cstdio>

namespace testsupport {

std::string PdfText(const std::filesystem::path& Pdf) {
    std::string out;
    if (FILE* p = popen(("pdftotext -layout '" + Pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string NewestPdfText(const std::filesystem::path& Folder) {
    std::filesystem::path newest;
    for (auto& e : std::filesystem::directory_iterator(Folder))
        if (e.path().extension() == ".pdf" &&
            (newest.empty() || e.last_write_time() > std::filesystem::last_write_time(newest)))
            newest = e.path();
    return newest.empty() ? std::string() : PdfText(newest);
}

}  // namespace testsupport
