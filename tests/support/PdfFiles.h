#pragma once
// Reading back the PDFs a session wrote into its cache folder.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The text pdftotext reads (layout kept) from Pdf; "" when it cannot be read.
std::string PdfText(const std::filesystem::path& Pdf);

// The text pdftotext reads (layout kept) from the newest PDF of Folder; "" when there is none.
std::string NewestPdfText(const std::filesystem::path& Folder);

// The text without white space and the direction marks poppler puts around runs (its word
// gaps in shaped Arabic are its own guess): what a shaped text is matched by.
std::string Squeezed(const std::string& Text);

// A word pdftotext found, with its box in points from the top-left corner of its page.
struct PdfWord {
    std::string text;
    int page = 1;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The words of Pdf in pdftotext's reading order (pdftotext -bbox); empty when it cannot be read.
std::vector<PdfWord> PdfWords(const std::filesystem::path& Pdf);

// Pairs of words printed over each other (their boxes share more than a third of the
// smaller one's height and a sliver of width), as "first / second" lines.
std::vector<std::string> OverprintedWords(const std::vector<PdfWord>& Words);

}  // namespace testsupport
