#pragma once
// Reading back the PDFs a session wrote into its cache folder.
#include <filesystem>
#include <string>

namespace testsupport {

// The text pdftotext reads (layout kept) from Pdf; "" when it cannot be read.
std::string PdfText(const std::filesystem::path& Pdf);

// The text pdftotext reads (layout kept) from the newest PDF of Folder; "" when there is none.
std::string NewestPdfText(const std::filesystem::path& Folder);

}  // namespace testsupport
