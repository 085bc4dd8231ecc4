#pragma once
// Binds a control to a dataset (and optionally to one field of it by name). The control is
// told about every change of the dataset; the link survives either side going first: a
// dataset freed before its controls (a form's member datasets die before its components)
// is simply forgotten.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/DataSet.h"

namespace web {

class DataLink {
public:
    using Handler = std::function<void(db::DataEvent, db::Field*)>;

    explicit DataLink(Handler onChange) : onChange_(std::move(onChange)) {}
    ~DataLink() { Unbind(); }
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void SetDataSet(db::DataSet* ds);
    // The dataset, or nullptr when none is bound or it is gone.
    db::DataSet* DataSet() const { return Alive() ? ds_ : nullptr; }
    void SetFieldName(std::string name);
    const std::string& FieldName() const { return fieldName_; }
    // The bound field of the open dataset, or nullptr.
    db::Field* Field() const;
    bool Active() const { return DataSet() && ds_->active(); }
    // True while the dataset is open and the field may be written by the user.
    bool CanModify() const;
    // Puts the dataset into edit (or insert, when empty) state if it is browsing.
    void Edit() const;

private:
    struct Token {
        DataLink* link;
    };
    bool Alive() const { return ds_ && !token_.expired(); }
    void Unbind();

    Handler onChange_;
    db::DataSet* ds_ = nullptr;
    int observer_ = 0;
    std::weak_ptr<Token> token_;  // expires when the dataset drops its observers (its end)
    std::string fieldName_;
};

}  // namespace web
