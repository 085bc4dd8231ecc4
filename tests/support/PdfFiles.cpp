/*
 * Runs the poppler pdftotext command on PDFs and turns what it prints into text, squeezed text or
 * word boxes. PdfToText is the one path to the tool: PdfText asks it for layout text, and PdfWords
 * asks for its -bbox HTML, which a regex splits into page starts and words. OverprintedWords
 * compares those boxes pair by pair. NewestPdfText picks a file by write time before reading it.
 */
#include "tests/support/PdfFiles.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace testsupport {

namespace {

// The text goes to stdout ("-") and errors are discarded, so a failed popen yields "" and a
// failing tool yields whatever it printed.
std::string PdfToText(const std::filesystem::path& Pdf, const char* Options) {
    std::string out;
    if (FILE* p = popen(("pdftotext " + std::string(Options) + " '" + Pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

std::string PdfText(const std::filesystem::path& Pdf) { return PdfToText(Pdf, "-layout"); }

std::string Squeezed(const std::string& Text) {
    std::string out;
    // i is advanced by hand because a direction mark uses up three bytes at once.
    for (std::size_t i = 0; i < Text.size();) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
            ++i;
            continue;
        }
        // U+200E/200F and U+202A..202E: direction marks poppler puts around runs.
        if (c == 0xE2 && i + 2 < Text.size() && static_cast<unsigned char>(Text[i + 1]) == 0x80) {
            const unsigned char d = static_cast<unsigned char>(Text[i + 2]);
            if (d == 0x8E || d == 0x8F || (d >= 0xAA && d <= 0xAE)) {
                i += 3;
                continue;
            }
        }
        // Any other byte, including the bytes of other UTF-8 characters, is copied unchanged.
        out += Text[i++];
    }
    return out;
}

std::vector<PdfWord> PdfWords(const std::filesystem::path& Pdf) {
    const std::string html = PdfToText(Pdf, "-bbox");
    // Only the word branch has groups, so an unmatched group 1 marks a page start. The regex is
    // static so that it is compiled once.
    static const std::regex tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    // Starts at 0 so that the first <page tag puts the first words on page 1.
    int page = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        // The fields follow PdfWord: text, page, left, top, right, bottom. The text stays as
        // pdftotext escaped it in the HTML.
        words.push_back({m[5].str(), page, std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                         std::stod(m[4].str())});
    }
    return words;
}

std::vector<std::string> OverprintedWords(const std::vector<PdfWord>& Words) {
    std::vector<std::string> out;
    // Each pair is compared once (j > i), which is quadratic in the number of words.
    for (std::size_t i = 0; i < Words.size(); ++i)
        for (std::size_t j = i + 1; j < Words.size(); ++j) {
            const PdfWord &a = Words[i], &b = Words[j];
            // Both overlaps are negative when the boxes are apart. For example, a from 10 to 20
            // and b from 15 to 25 give high = 5, which is more than 10/3, so the pair is reported
            // if their widths overlap by more than 1.
            const double high = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const double wide = std::min(a.right, b.right) - std::max(a.left, b.left);
            if (a.page == b.page && wide > 1 && high > std::min(a.bottom - a.top, b.bottom - b.top) / 3)
                out.push_back(a.text + " / " + b.text);
        }
    return out;
}

std::string NewestPdfText(const std::filesystem::path& Folder) {
    std::filesystem::path newest;
    // Subfolders and files without the .pdf extension are skipped, and directory_iterator throws
    // if Folder cannot be opened.
    for (auto& e : std::filesystem::directory_iterator(Folder))
        if (e.path().extension() == ".pdf" &&
            (newest.empty() || e.last_write_time() > std::filesystem::last_write_time(newest)))
            newest = e.path();
    return newest.empty() ? std::string() : PdfText(newest);
}

}  // namespace testsupport
