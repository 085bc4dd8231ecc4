#pragma once
// Shared data and helpers of the report tests: the sample templates, their data, and
// reading PDFs back with poppler's command-line tools.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/Report.h"
#include "tests/support/PdfFiles.h"

namespace reporttest {

std::filesystem::path TemplatesDir();

// Rows of the list templates: Name_a, Name_e, Qty, Price (money as exact text).
std::shared_ptr<report::MemoryTable> ListRows(int count);

// The receipt's bill (FrDB) and its items (frdb2): `items` lines of (name, rate, qty).
struct ReceiptLine {
    std::string name;
    std::string rate;
    int qty;
};
void BindReceipt(report::Report& rep, const std::vector<ReceiptLine>& items, const std::string& customer = "عميل 1");

report::PrepareOptions FixedTime();

// Texts of the prepared items named `name`, page by page in order.
std::vector<std::string> TextsNamed(const report::PreparedReport& prepared, const std::string& name);
const report::PreparedItem* FindItem(const report::PreparedPage& page, const std::string& name);

// Output of a command (stdout), and its exit status through `status`.
std::string Run(const std::string& command, int* status = nullptr);
// pdftotext of PDF bytes (default reading order), and the same without blanks and
// direction marks (poppler's word gaps in Arabic are its own guess).
std::string PdfText(const std::vector<std::uint8_t>& pdf, const std::string& options = "");
using testsupport::Squeezed;

}  // namespace reporttest
