#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/Value.h"

namespace report {

// One independent pass over the rows of a source. It starts before the first row.
class RowWalk {
public:
    virtual ~RowWalk() = default;
    // Moves to the next row; false after the last one.
    virtual bool Next() = 0;
    // The current row's value of a field, found without regard to letter case; Null for
    // a field the source does not have.
    virtual Value Get(std::string_view field) const = 0;
};

// Data a report prints, bound under an alias. A walk must not disturb anyone else
// reading the same data: a dataset of a form is read through a copy, so printing neither
// moves the form's current row nor fires its events.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual std::vector<std::string> FieldNames() const = 0;
    virtual std::unique_ptr<RowWalk> Walk() const = 0;
    // The row that fields read outside a band walking this source show (page headers,
    // titles, footers): a form's dataset's current record; the first row otherwise. A band
    // bound to the source still walks every row from the first.
    virtual std::size_t CurrentRow() const { return 0; }
};

// Rows held in memory: sample data of dialogs, fixtures of tests and tools.
class MemoryTable : public RowSource {
public:
    explicit MemoryTable(std::vector<std::string> fields) : fields_(std::move(fields)) {}
    // Values in the order of the fields; missing trailing values are Null.
    MemoryTable& AddRow(std::vector<Value> values);
    std::size_t RowCount() const { return rows_.size(); }

    std::vector<std::string> FieldNames() const override { return fields_; }
    std::unique_ptr<RowWalk> Walk() const override;
    std::size_t CurrentRow() const override { return current_; }
    void SetCurrentRow(std::size_t row) { current_ = row; }

    // The index of a field without regard to case, or -1.
    int FieldIndex(std::string_view field) const;
    const std::vector<Value>& Row(std::size_t i) const { return rows_[i]; }

private:
    std::vector<std::string> fields_;
    std::vector<std::vector<Value>> rows_;
    std::size_t current_ = 0;
};

// Reads every row of a source into memory once, with its current row (preparation works
// on such copies).
std::shared_ptr<const MemoryTable> Snapshot(const RowSource& source);

}  // namespace report
