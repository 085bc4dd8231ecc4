/*
 * Handles the loading and lookup side of Report. Templates come from files through Template, and
 * the file's path is kept. Variables and dataset bindings are stored in maps keyed by the
 * lower-cased name, so every lookup folds the name the same way and matches without regard to
 * case.
 */
#include "platform/report/Report.h"

#include "platform/os/Clock.h"

namespace report {

Timestamp Timestamp::Now() {
    const os::LocalTime t = os::Now();
    return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// The path is set after construction, so file() reports it for LoadFile and, through it, for
// LoadByName.
Report Report::LoadFile(const std::filesystem::path& file) {
    Report r(Template::LoadFile(file));
    r.file_ = file;
    return r;
}

Report Report::LoadByName(const std::filesystem::path& folder, std::string_view name, bool english) {
    return LoadFile(TemplateFile(folder, name, english));
}

// A name that differs only in case replaces the earlier value.
void Report::SetVariable(const std::string& name, Value value) { variables_[LowerAscii(name)] = std::move(value); }

Value Report::Variable(std::string_view name) const {
    const auto it = variables_.find(LowerAscii(name));
    // A name that was never set gives a default Value.
    return it == variables_.end() ? Value() : it->second;
}

// Binding an alias again replaces the earlier source; the pointer is stored as given.
void Report::BindDataset(const std::string& alias, std::shared_ptr<const RowSource> source) {
    datasets_[LowerAscii(alias)] = std::move(source);
}

void Report::UnbindDataset(std::string_view alias) {
    // An unknown alias is ignored.
    if (auto it = datasets_.find(LowerAscii(alias)); it != datasets_.end()) datasets_.erase(it);
}

std::shared_ptr<const RowSource> Report::Dataset(std::string_view alias) const {
    const auto it = datasets_.find(LowerAscii(alias));
    return it == datasets_.end() ? nullptr : it->second;
}

// A fixed list.
std::vector<std::string> PrinterNames() { return {"PDF"}; }

}  // namespace report
