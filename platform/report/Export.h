#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/picture/Image.h"
#include "platform/report/Prepared.h"

namespace report {

// Document information written into a PDF. Its dates are the report's preparation time,
// so the same input always gives the same file.
struct PdfInfo {
    std::string title, author, subject, creator, keywords;
};

// The prepared pages as a PDF (fonts embedded, text searchable and extractable).
std::vector<std::uint8_t> ExportPdf(const PreparedReport& report, const PdfInfo& info = {});
// Written through a temporary file and a rename. Throws report::Error.
void ExportPdfFile(const PreparedReport& report, const std::filesystem::path& file, const PdfInfo& info = {});

// The text of the pages as CSV: one line per row of text objects (objects at the same
// height), cells from left to right, separated by ";" and quoted only when they must be.
// UTF-8 with a byte-order mark so spreadsheet programs read Arabic right.
std::string ExportCsv(const PreparedReport& report);
void ExportCsvFile(const PreparedReport& report, const std::filesystem::path& file);

// One page drawn into a picture at `dpi` dots per inch on white (previews, tests).
picture::Image RenderPage(const PreparedReport& report, std::size_t page, double dpi = 96);

}  // namespace report
