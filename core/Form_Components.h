#pragma once
// The non-visual components of a form (its datasets and message tables). A form that has any
// derives from this next to web::Form and adds them in its constructor, so the common form
// services find them by name the way they find the form's controls.
#include <string_view>
#include <vector>

namespace db {
class DataSet;
}
class Tx60MsgHolder;

class TFormComponents {
public:
    virtual ~TFormComponents() = default;

    void AddDataSet(db::DataSet& DataSet) { dataSets_.push_back(&DataSet); }
    void AddMsgHolder(Tx60MsgHolder& Holder) { msgHolders_.push_back(&Holder); }
    // The first dataset whose name equals Name, trimmed and ignoring case.
    db::DataSet* FindDataSet(std::string_view Name) const;
    const std::vector<db::DataSet*>& DataSets() const { return dataSets_; }
    const std::vector<Tx60MsgHolder*>& MsgHolders() const { return msgHolders_; }

private:
    std::vector<db::DataSet*> dataSets_;
    std::vector<Tx60MsgHolder*> msgHolders_;
};
