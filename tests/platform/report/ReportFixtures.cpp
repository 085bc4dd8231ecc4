/*
 * Builds the data, paths and clock the report tests share, and finds prepared items by name. It
 * reads PDF output back by writing it to a temporary file and running pdftotext on it through a
 * shell pipe.
 */
#include "tests/platform/report/ReportFixtures.h"

#include <cstdio>

#include "platform/picture/Encode.h"
#include "tests/support/TempDir.h"

namespace reporttest {

std::filesystem::path TemplatesDir() { return testsupport::SourceDir() / "tests/platform/report/templates"; }

// Row i holds an Arabic and an English name, Qty i%3+1, and a price of "0.10" on odd i and "1.05"
// on even i. Row 2, for example, is Qty 3 at 1.05. Prices stay text so that sums are exact.
std::shared_ptr<report::MemoryTable> ListRows(int count) {
    auto t = std::make_shared<report::MemoryTable>(std::vector<std::string>{"Name_a", "Name_e", "Qty", "Price"});
    for (int i = 1; i <= count; ++i)
        t->AddRow({report::Value::Text("صنف رقم " + std::to_string(i)),
                   report::Value::Text("Item " + std::to_string(i)), report::Value::Integer(i % 3 + 1),
                   report::Value::Text(i % 2 ? "0.10" : "1.05")});
    return t;
}

void BindReceipt(report::Report& rep, const std::vector<ReceiptLine>& items, const std::string& customer) {
    auto bill = std::make_shared<report::MemoryTable>(std::vector<std::string>{
        "Bill_id", "Table_id", "CustNameA", "CustNameE", "Disc", "Credits", "Dues", "UserName"});
    // The bill is a single row. The English customer name is filled only when `customer` is not
    // empty, so an empty customer blanks both name columns.
    bill->AddRow({report::Value::Integer(1), report::Value::Integer(1), report::Value::Text(customer),
                  report::Value::Text(customer.empty() ? "" : "Customert no 1"), report::Value::Text("10"),
                  report::Value::Text("30"), report::Value::Text("10"), report::Value::Text("admin")});
    auto lines =
        std::make_shared<report::MemoryTable>(std::vector<std::string>{"ItemNameA", "ItemNameE", "Rate", "Qty"});
    // Each line's name goes into both the Arabic and the English name columns.
    for (const auto& l : items)
        lines->AddRow({report::Value::Text(l.name), report::Value::Text(l.name), report::Value::Text(l.rate),
                       report::Value::Integer(l.qty)});
    rep.BindDataset("FrDB", bill);
    rep.BindDataset("frdb2", lines);
}

// Only the clock is fixed, and every other option keeps its default.
report::PrepareOptions FixedTime() {
    report::PrepareOptions o;
    o.now = report::Timestamp{2026, 12, 12, 21, 7, 5};
    return o;
}

std::vector<std::string> TextsNamed(const report::PreparedReport& prepared, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& page : prepared.pages)
        for (const auto& item : page.items)
            if (item.name == name) out.push_back(item.text);
    return out;
}

const report::PreparedItem* FindItem(const report::PreparedPage& page, const std::string& name) {
    for (const auto& item : page.items)
        if (item.name == name) return &item;
    return nullptr;
}

std::string Run(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    // If the pipe cannot be opened, the output is empty and `status` is left untouched.
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // pclose returns the command's wait status, not the bare exit code.
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

std::string PdfText(const std::vector<std::uint8_t>& pdf, const std::string& options) {
    // The temporary directory lives until the function returns, after Run has finished reading, so
    // the file exists for the whole command.
    testsupport::TempDir dir;
    picture::WriteFile(dir / "r.pdf", pdf);
    // The path is single-quoted for the shell, `options` is passed as written, and "-" sends the
    // text to stdout.
    return Run("pdftotext " + options + " '" + (dir / "r.pdf").string() + "' -");
}

}  // namespace reporttest
