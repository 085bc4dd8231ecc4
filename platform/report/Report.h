#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/report/Prepared.h"
#include "platform/report/RowSource.h"
#include "platform/report/Template.h"
#include "platform/report/Value.h"

namespace report {

struct PrepareOptions {
    // [Date], [Time] and the PDF's dates; the current local time when not set.
    std::optional<Timestamp> now;
    // Where picture objects find relative file names (a firm logo).
    std::filesystem::path pictureFolder;
};

// A report ready to run: its template, the variables and datasets it prints, and the
// printer it records. Preparation lays the template out over the data into pages.
//
// Page attributes (millimetres): paperWidth, paperHeight, leftMargin, topMargin,
// rightMargin, bottomMargin; roll="true" makes one page as high as its content (receipt
// rolls). Band attributes: height (pixels), dataset (alias, master data bands),
// repeatOnEveryPage (headers, default true), visible. Bands print in this order on every
// page: page header, then (first page) report title, headers, master data rows,
// footers and (last page) report summary, and the page footer at the bottom.
class Report {
public:
    Report() = default;
    explicit Report(Template layout) : layout_(std::move(layout)) {}
    // Loads "<name>.xml" or, for English, "<name>_e.xml" with the plain name as fallback.
    // Throws report::Error for a missing or bad template.
    static Report LoadByName(const std::filesystem::path& folder, std::string_view name, bool english);
    static Report LoadFile(const std::filesystem::path& file);

    Template& layout() { return layout_; }
    const Template& layout() const { return layout_; }
    // The file the template came from (empty when built in code).
    const std::filesystem::path& file() const { return file_; }

    // Variables are plain values: an apostrophe or a bracket in a value prints as it is.
    // Names are matched without regard to letter case.
    void SetVariable(const std::string& name, Value value);
    void SetVariable(const std::string& name, const std::string& text) { SetVariable(name, Value::Text(text)); }
    void SetVariable(const std::string& name, const char* text) { SetVariable(name, Value::Text(text)); }
    Value Variable(std::string_view name) const;  // Null when not set
    void ClearVariables() { variables_.clear(); }

    // Binds a dataset under an alias ("db", "frdb2" ...), matched without regard to case.
    void BindDataset(const std::string& alias, std::shared_ptr<const RowSource> source);
    void UnbindDataset(std::string_view alias);
    std::shared_ptr<const RowSource> Dataset(std::string_view alias) const;

    // The printer's name is only recorded in the prepared report.
    void SetPrinter(std::string name) { printer_ = std::move(name); }
    const std::string& printer() const { return printer_; }

    // Reads every bound dataset once (through its own walk) and lays out the pages.
    // Throws report::Error for an expression that cannot be computed.
    PreparedReport Prepare(const PrepareOptions& options = {}) const;

private:
    friend class Preparer;
    Template layout_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> variables_;  // by lower-case name
    std::map<std::string, std::shared_ptr<const RowSource>, std::less<>> datasets_;
    std::string printer_;
};

// The server's printers: one virtual printer named "PDF" (nothing is printed).
std::vector<std::string> PrinterNames();

}  // namespace report
