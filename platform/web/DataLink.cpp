/*
 * Binds a control to one dataset and field name, and passes the dataset's events to the control's
 * callback through a token shared with the observer. Unbind clears the token's link, so any later
 * observer call reaches nothing. Setting the dataset or the field name sends DataSetChange, so the
 * control refreshes at once.
 */
#include "platform/web/DataLink.h"

namespace web {

void DataLink::SetDataSet(db::DataSet* ds) {
    // Rebinding the same dataset does nothing, while a null dataset still unbinds.
    if (ds == DataSet() && ds) return;
    Unbind();
    ds_ = ds;
    if (!ds_) return;
    auto token = std::make_shared<Token>(Token{this});
    token_ = token;
    // The observer holds the only strong reference: when the dataset is freed, the token
    // expires with its observer list.
    observer_ = ds_->addObserver([token](db::DataSet&, db::DataEvent e, db::Field* f) {
        if (token->link && token->link->onChange_) token->link->onChange_(e, f);
    });
    if (onChange_) onChange_(db::DataEvent::DataSetChange, nullptr);
}

void DataLink::Unbind() {
    // The lock fails once the observer's token is gone, so removeObserver runs only while the
    // dataset still holds it.
    if (auto t = token_.lock()) {
        t->link = nullptr;
        ds_->removeObserver(observer_);
    }
    token_.reset();
    ds_ = nullptr;
    observer_ = 0;
}

void DataLink::SetFieldName(std::string name) {
    fieldName_ = std::move(name);
    if (onChange_) onChange_(db::DataEvent::DataSetChange, nullptr);
}

db::Field* DataLink::Field() const {
    if (!Active() || fieldName_.empty()) return nullptr;
    return ds_->findField(fieldName_);
}

bool DataLink::CanModify() const {
    db::Field* f = Field();
    return f && !f->readOnly() && !f->calculated() && !ds_->readOnly();
}

void DataLink::Edit() const {
    // Does nothing when the dataset is inactive or already editing; a refusal from edit propagates
    // to the caller.
    if (db::DataSet* ds = DataSet(); ds && ds->active() && !ds->inEditMode()) ds->edit();
}

}  // namespace web
