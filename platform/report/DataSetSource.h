#pragma once
#include "platform/db/DataSet.h"
#include "platform/report/RowSource.h"

namespace report {

// A form's dataset as report data. Rows are read by index, so printing neither moves the
// dataset's current row nor fires any of its events; the dataset must outlive the
// preparation. Fields outside a band over it read the dataset's current record. Integers stay integers, money stays
// exact, dates become text (yyyy-mm-dd).
class DataSetSource : public RowSource {
public:
    explicit DataSetSource(const db::DataSet& dataset) : dataset_(dataset) {}
    std::vector<std::string> FieldNames() const override;
    std::unique_ptr<RowWalk> Walk() const override;
    std::size_t CurrentRow() const override;

    static Value FromVariant(const db::Variant& v);

private:
    const db::DataSet& dataset_;
};

}  // namespace report
