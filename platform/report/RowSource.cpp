/*
 * Provides the in-memory row source and a way to copy any source into one. MemoryTable stores rows
 * padded to its field count and hands out MemoryWalk cursors that hold a reference to the table,
 * so a table must outlive its walks. Snapshot drains a source's own walk into a new table and
 * carries over the source's current row.
 */
#include "platform/report/RowSource.h"

#include "platform/report/Template.h"

namespace report {

namespace {

class MemoryWalk : public RowWalk {
public:
    explicit MemoryWalk(const MemoryTable& table) : table_(table) {}
    bool Next() override { return ++row_ < table_.RowCount(); }
    Value Get(std::string_view field) const override {
        const int i = table_.FieldIndex(field);
        // Before the first Next and after the last, row_ is not below RowCount, so Get gives Null
        // instead of reading out of range.
        if (i < 0 || row_ >= table_.RowCount()) return {};
        return table_.Row(row_)[std::size_t(i)];
    }

private:
    const MemoryTable& table_;
    // Starts at the largest size_t so the first ++ wraps to 0; for an empty table 0 < 0 ends the
    // walk at once.
    std::size_t row_ = std::size_t(-1);
};

}  // namespace

MemoryTable& MemoryTable::AddRow(std::vector<Value> values) {
    // Short rows are padded with default Values and longer ones are cut; with 3 fields, 5 values
    // keep only the first 3.
    values.resize(fields_.size());
    rows_.push_back(std::move(values));
    return *this;
}

std::unique_ptr<RowWalk> MemoryTable::Walk() const { return std::make_unique<MemoryWalk>(*this); }

int MemoryTable::FieldIndex(std::string_view field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (SameName(fields_[i], field)) return int(i);
    return -1;
}

std::shared_ptr<const MemoryTable> Snapshot(const RowSource& source) {
    auto table = std::make_shared<MemoryTable>(source.FieldNames());
    const auto fields = source.FieldNames();
    auto walk = source.Walk();
    while (walk->Next()) {
        std::vector<Value> row;
        row.reserve(fields.size());
        // Values are gathered in FieldNames order, the same order the new table's columns take.
        for (const auto& f : fields) row.push_back(walk->Get(f));
        table->AddRow(std::move(row));
    }
    // The current row is copied as it is, without a check against the row count.
    table->SetCurrentRow(source.CurrentRow());
    return table;
}

}  // namespace report
