/*
 * Adapts a db::DataSet to the report's RowSource: Walk hands out a DataSetWalk that reads cells by
 * row index, and FromVariant turns each cell into a report Value.
 */
#include "platform/report/DataSetSource.h"

namespace report {

namespace {

class DataSetWalk : public RowWalk {
public:
    explicit DataSetWalk(const db::DataSet& ds) : ds_(ds) {}
    // row_ starts at -1, so the first Next moves to row 0, and an empty dataset ends at once.
    bool Next() override { return ++row_ < ds_.recordCount(); }
    Value Get(std::string_view field) const override {
        const db::Field* f = ds_.findField(std::string(field));
        // A field name the dataset does not have reads as Null rather than failing.
        return f ? DataSetSource::FromVariant(ds_.cell(row_, *f)) : Value();
    }

private:
    const db::DataSet& ds_;
    int row_ = -1;
};

}  // namespace

std::vector<std::string> DataSetSource::FieldNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < dataset_.fieldCount(); ++i) names.push_back(dataset_.field(i).name());
    return names;
}

std::unique_ptr<RowWalk> DataSetSource::Walk() const { return std::make_unique<DataSetWalk>(dataset_); }

std::size_t DataSetSource::CurrentRow() const {
    const int recNo = dataset_.recNo();
    // recNo counts from 1, so record 3 gives index 2; a record number of 0 or below maps to row 0.
    return recNo > 0 ? std::size_t(recNo - 1) : 0;
}

Value DataSetSource::FromVariant(const db::Variant& v) {
    switch (v.type()) {
        case db::VariantType::Empty:
        case db::VariantType::Null: return {};
        case db::VariantType::Bool: return Value::Bool(v.toBool());
        case db::VariantType::Int: return Value::Integer(v.rawInt());
        case db::VariantType::Double: return Value::Float(v.toDouble());
        case db::VariantType::Currency: return Value::Num(v.toMoney());
        case db::VariantType::String: return Value::Text(v.str());
        case db::VariantType::DateTime: return Value::Text(v.toString());
    }
    return {};
}

}  // namespace report
