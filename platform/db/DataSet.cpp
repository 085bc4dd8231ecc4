#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/db/RecordWriter.h"

namespace db {
namespace {

const Variant kNull = Variant::null();

FieldType TypeOfCatalogColumn(const CatalogColumn& c) {
    switch (c.type) {
        case ColumnType::Integer: return FieldType::Integer;
        case ColumnType::Smallint: return FieldType::Smallint;
        case ColumnType::Tinyint: return FieldType::Tinyint;
        case ColumnType::Bit: return FieldType::Boolean;
        case ColumnType::Money: return FieldType::Currency;
        case ColumnType::Varchar: return FieldType::String;
        case ColumnType::Text: return FieldType::Memo;
        case ColumnType::Float: return FieldType::Float;
        case ColumnType::DateTime: return FieldType::DateTime;
    }
    return FieldType::Variant;
}

FieldType TypeOfColumn(const ColumnInfo& c, int& size) {
    std::string d = LowerText(c.declType);
    if (auto open = d.find('('); open != std::string::npos && d.find("char") != std::string::npos)
        size = std::atoi(d.c_str() + open + 1);
    switch (c.kind) {
        case ValueKind::Bool: return FieldType::Boolean;
        case ValueKind::Int:
            if (d.find("smallint") != std::string::npos) return FieldType::Smallint;
            if (d.find("tinyint") != std::string::npos) return FieldType::Tinyint;
            if (d.find("bigint") != std::string::npos) return FieldType::LargeInt;
            return FieldType::Integer;
        case ValueKind::Double: return FieldType::Float;
        case ValueKind::Currency: return FieldType::Currency;
        case ValueKind::String: return d.find("char") != std::string::npos ? FieldType::String : FieldType::Memo;
        case ValueKind::DateTime: return FieldType::DateTime;
        default: return FieldType::Variant;
    }
}

ValueKind KindOfFieldType(FieldType t) {
    switch (t) {
        case FieldType::Integer:
        case FieldType::Smallint:
        case FieldType::Tinyint:
        case FieldType::LargeInt: return ValueKind::Int;
        case FieldType::Boolean: return ValueKind::Bool;
        case FieldType::Currency: return ValueKind::Currency;
        case FieldType::Float: return ValueKind::Double;
        case FieldType::String:
        case FieldType::Memo: return ValueKind::String;
        case FieldType::DateTime: return ValueKind::DateTime;
        default: return ValueKind::Unknown;
    }
}

bool TextMatches(const std::string& cell, const std::string& wanted, LocateOptions o) {
    std::string a = o.caseInsensitive ? LowerText(cell) : cell;
    std::string b = o.caseInsensitive ? LowerText(wanted) : wanted;
    return o.partialKey ? a.compare(0, b.size(), b) == 0 : a == b;
}

}  // namespace

struct DataSet::SavedState {
    RowStore rows;
    int cur;
    bool bof, eof;
    DataSetState state;
    Row buffer;
    std::vector<bool> assigned;
    bool modified;
    int insertPos;
};

DataSet::DataSet() = default;

DataSet::DataSet(Connection* connection) { setConnection(connection); }

DataSet::~DataSet() {
    if (connection_) connection_->detach(this);
    for (auto& f : fields_) f->dataSet_ = nullptr;
}

void DataSet::setConnection(Connection* c) {
    if (c == connection_) return;
    if (active()) close();
    if (connection_) connection_->detach(this);
    connection_ = c;
    writer_.reset();
    if (connection_) connection_->attach(this);
}

// ---------------------------------------------------------------- fields

Field& DataSet::addField(std::unique_ptr<Field> f) {
    if (active()) throw DbError("Cannot add fields to an open dataset");
    if (findField(f->name())) throw DbError("Duplicate field name '" + f->name() + "'");
    f->dataSet_ = this;
    fields_.push_back(std::move(f));
    declared_.push_back(true);
    return *fields_.back();
}

Field& DataSet::addField(const std::string& name, FieldType type, int size) { return addField(MakeField(name, type, size)); }

Field& DataSet::addCalculatedField(const std::string& name, FieldType type, int size) {
    auto f = MakeField(name, type, size);
    f->setCalculated(true);
    return addField(std::move(f));
}

Field* DataSet::findField(const std::string& name) const {
    for (auto& f : fields_)
        if (SameText(f->name(), name)) return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const std::string& name) const {
    if (Field* f = findField(name)) return *f;
    throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Field '" + name + "' not found");
}

void DataSet::forgetField(Field* f) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].get() == f) {
            fields_[i].release();
            fields_.erase(fields_.begin() + static_cast<long>(i));
            declared_.erase(declared_.begin() + static_cast<long>(i));
            return;
        }
}

const CatalogColumn* DataSet::catalogColumn(const ColumnInfo& c) const {
    if (c.baseTable.empty()) return nullptr;
    const CatalogTable* t = catalog().table(c.baseTable);
    return t ? t->column(c.baseColumn.empty() ? c.name : c.baseColumn) : nullptr;
}

void DataSet::bindFields(const std::vector<ColumnInfo>& columns) {
    std::vector<std::unique_ptr<Field>> pool = std::move(fields_);
    std::vector<bool> poolDeclared = std::move(declared_);
    fields_.clear();
    declared_.clear();
    auto take = [&](const std::string& name, bool calculated) -> std::size_t {
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i] && pool[i]->calculated() == calculated && SameText(pool[i]->name(), name)) return i;
        return pool.size();
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& col = columns[i];
        const CatalogColumn* cc = catalogColumn(col);
        std::unique_ptr<Field> f;
        bool declared = false;
        std::size_t at = take(col.name, false);
        if (at < pool.size()) {
            f = std::move(pool[at]);
            declared = poolDeclared[at];
        } else {
            int size = 0;
            FieldType type = cc ? TypeOfCatalogColumn(*cc) : TypeOfColumn(col, size);
            if (cc) size = cc->type == ColumnType::Varchar ? cc->size : 0;
            // The catalog's spelling of a name reads better than the server's lower-case folding.
            const std::string& name = cc && SameText(cc->name, col.name) ? cc->name : col.name;
            if (fieldFactory) f = fieldFactory(col, type, size);
            if (!f) f = MakeField(name, type, size);
        }
        if (cc && cc->type == ColumnType::Varchar && cc->size > 0) f->setSize(cc->size);
        f->dataSet_ = this;
        f->slot_ = static_cast<int>(i);
        fields_.push_back(std::move(f));
        declared_.push_back(declared);
    }
    calcCount_ = 0;
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i] && pool[i]->calculated()) {
            pool[i]->slot_ = static_cast<int>(columns.size()) + calcCount_++;
            fields_.push_back(std::move(pool[i]));
            declared_.push_back(true);
        }
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (!pool[i]) continue;
        if (poolDeclared[i]) {  // a declared field the statement does not return
            pool[i]->slot_ = -1;
            fields_.push_back(std::move(pool[i]));
            declared_.push_back(true);
        } else {
            pool[i]->dataSet_ = nullptr;  // an old default field: goes away here
        }
    }
    columns_ = columns;
}

// ---------------------------------------------------------------- values

const Variant* DataSet::currentRow() const {
    switch (state_) {
        case DataSetState::CalcFields: return calcRow_;
        case DataSetState::Edit:
        case DataSetState::Insert: return buffer_.data();
        case DataSetState::Browse: return cur_ >= 0 && cur_ < rows_.size() ? rows_.row(cur_) : nullptr;
        default: return nullptr;
    }
}

const Variant& DataSet::otherSlotValue(int slot) const {
    const Variant* r = currentRow();
    return r && slot < slotCount() ? r[slot] : kNull;
}

Variant DataSet::oldSlotValue(int slot) const {
    if (state_ == DataSetState::Insert) return Variant::null();
    if (cur_ < 0 || cur_ >= rows_.size() || slot >= slotCount()) return Variant::null();
    return rows_.row(cur_)[slot];
}

void DataSet::storeField(Field& f, const Variant& v) {
    int slot = f.slot_;
    if (state_ == DataSetState::CalcFields) {
        if (!f.calculated()) throw DbError("Field '" + f.name() + "' cannot be modified while calculating");
        calcRow_[slot] = v;
        return;
    }
    if (f.calculated()) {
        Variant* r = inEditMode() ? buffer_.data() : (cur_ >= 0 ? rows_.row(cur_) : nullptr);
        if (r) r[slot] = v;
        notify(DataEvent::FieldChange, &f);
        return;
    }
    if (!inEditMode()) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Dataset not in edit or insert mode");
    if (f.readOnly()) throw DbError("Field '" + f.name() + "' cannot be modified");
    buffer_[slot] = v;
    assigned_[slot] = true;
    modified_ = true;
    if (f.onChange) f.onChange(f);
    if (inEditMode()) calculate(buffer_.data());
    notify(DataEvent::FieldChange, &f);
}

const Variant& DataSet::cell(int row, const Field& f) const {
    if (row < 0 || row >= rows_.size() || f.slot_ < 0 || f.slot_ >= slotCount()) return kNull;
    return rows_.row(row)[f.slot_];
}

Variant DataSet::valueAt(int row, const std::string& fieldName) const { return cell(row, fieldByName(fieldName)); }

std::string DataSet::textAt(int row, const Field& f, bool display) {
    if (row < 0 || row >= rows_.size()) return {};
    if (row == cur_ && inEditMode()) return display ? f.displayText() : f.editText();
    // Reads through the calculation state, which points the fields at one row.
    Variant* savedRow = calcRow_;
    DataSetState saved = state_;
    calcRow_ = rows_.row(row);
    state_ = DataSetState::CalcFields;
    std::string text;
    try {
        text = display ? f.displayText() : f.editText();
    } catch (...) {
        state_ = saved;
        calcRow_ = savedRow;
        throw;
    }
    state_ = saved;
    calcRow_ = savedRow;
    return text;
}

void DataSet::calculate(Variant* row) {
    if (calcCount_ == 0 || !onCalcFields) return;
    for (int s = (int)columns_.size(); s < slotCount(); ++s) row[s] = Variant::null();
    Variant* savedRow = calcRow_;
    DataSetState saved = state_;
    calcRow_ = row;
    state_ = DataSetState::CalcFields;
    try {
        onCalcFields(*this);
    } catch (...) {
        state_ = saved;
        calcRow_ = savedRow;
        throw;
    }
    state_ = saved;
    calcRow_ = savedRow;
}

void DataSet::calculateAll() {
    rows_.widen(static_cast<std::size_t>(slotCount()));
    if (calcCount_ == 0 || !onCalcFields) return;
    for (int r = 0; r < rows_.size(); ++r) calculate(rows_.row(r));
}

// ---------------------------------------------------------------- life

void DataSet::checkActive() const {
    if (!active()) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Cannot perform this operation on a closed dataset");
}

void DataSet::checkCanModify() const {
    if (readOnly_) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Cannot modify a read-only dataset");
}

void DataSet::open() {
    if (active()) return;
    fire(beforeOpen);
    if (!connection_) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Missing Connection");
    if (commandText_.empty()) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": CommandText does not return a result set");
    ResultTable rs = connection_->queryTable(commandText_);
    bindFields(rs.columns);
    rows_ = std::move(rs.rows);
    inMemory_ = false;
    writer_.reset();
    finishOpen();
}

void DataSet::createDataSet() {
    if (active()) close();
    std::vector<ColumnInfo> cols;
    for (auto& f : fields_)
        if (!f->calculated()) cols.push_back(ColumnInfo{f->name(), "", "", "", KindOfFieldType(f->type())});
    fire(beforeOpen);
    bindFields(cols);
    rows_.reset(cols.size());
    inMemory_ = true;
    writer_.reset();
    finishOpen();
}

void DataSet::finishOpen() {
    state_ = DataSetState::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    buffer_.clear();
    calculateAll();
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    fire(afterOpen);
    if (active() && !isEmpty()) fire(afterScroll);
}

void DataSet::close() {
    if (!active()) return;
    checkBrowseMode();
    if (!active()) return;
    fire(beforeClose);
    if (!active()) return;
    rows_.clear();
    buffer_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    state_ = DataSetState::Inactive;
    modified_ = false;
    writer_.reset();
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    fire(afterClose);
}

RecordWriter& DataSet::writer() {
    if (!writer_) {
        if (!connection_) throw DbError("Missing Connection");
        std::string table = updateTable_.empty() ? BaseTableOf(commandText_) : updateTable_;
        writer_ = std::make_shared<RecordWriter>(*connection_, &catalog(), table, columns_);
    }
    return *writer_;
}

void DataSet::refresh() {
    checkActive();
    checkBrowseMode();
    if (inMemory_ || !connection_) {
        notify(DataEvent::DataSetChange);
        fire(afterRefresh);
        return;
    }
    std::vector<Variant> key;
    std::vector<int> keySlots;
    try {
        keySlots = writer().keySlots();
    } catch (const DbError&) {
    }
    if (cur_ >= 0)
        for (int s : keySlots) key.push_back(rows_.row(cur_)[s]);
    int oldIndex = cur_;
    ResultTable rs = connection_->queryTable(commandText_);
    bool sameLayout = rs.columns.size() == columns_.size();
    for (std::size_t i = 0; sameLayout && i < columns_.size(); ++i) sameLayout = SameText(rs.columns[i].name, columns_[i].name);
    if (!sameLayout) {
        bindFields(rs.columns);
        writer_.reset();
        key.clear();
    }
    rows_ = std::move(rs.rows);
    calculateAll();
    cur_ = rows_.empty() ? -1 : std::min(std::max(oldIndex, 0), rows_.size() - 1);
    if (!key.empty() && !keySlots.empty())
        for (int r = 0; r < rows_.size(); ++r) {
            bool match = true;
            for (std::size_t k = 0; k < keySlots.size() && match; ++k) match = rows_.row(r)[keySlots[k]] == key[k];
            if (match) { cur_ = r; break; }
        }
    bof_ = eof_ = rows_.empty();
    notify(DataEvent::DataSetChange);
    fire(afterRefresh);
}

// ---------------------------------------------------------------- navigation

void DataSet::scrollTo(int index) {
    fire(beforeScroll);
    cur_ = index;
    bof_ = eof_ = false;
    notify(DataEvent::RecordChange);
    fire(afterScroll);
}

void DataSet::first() {
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(DataEvent::RecordChange);
    fire(afterScroll);
}

void DataSet::last() {
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    cur_ = rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.empty();
    notify(DataEvent::RecordChange);
    fire(afterScroll);
}

int DataSet::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    if (distance == 0 || rows_.empty()) {
        if (distance > 0) eof_ = true;
        if (distance < 0) bof_ = true;
        return 0;
    }
    int target = std::clamp(cur_ + distance, 0, rows_.size() - 1);
    int moved = target - cur_;
    if (moved == 0) {
        if (distance > 0) eof_ = true;
        else bof_ = true;
        return 0;
    }
    scrollTo(target);
    if (moved != distance) {
        if (distance > 0) eof_ = true;
        else bof_ = true;
    }
    return moved;
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

int DataSet::recNo() const {
    if (state_ == DataSetState::Insert || cur_ < 0) return 0;
    return cur_ + 1;
}

void DataSet::setRecNo(int n) {
    checkActive();
    checkBrowseMode();
    if (rows_.empty()) return;
    int target = std::clamp(n - 1, 0, rows_.size() - 1);
    if (target != cur_) scrollTo(target);
}

std::vector<Field*> DataSet::fieldList(const std::string& names) const {
    std::vector<Field*> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        std::string n = names.substr(start, end - start);
        n.erase(0, n.find_first_not_of(' '));
        n.erase(n.find_last_not_of(' ') + 1);
        if (!n.empty()) out.push_back(&fieldByName(n));
        start = end + 1;
    }
    return out;
}

int DataSet::findRow(const std::vector<Field*>& fields, const std::vector<Variant>& values, LocateOptions o) const {
    if (fields.size() != values.size()) throw DbError("Locate: the number of fields and values differ");
    for (int r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (std::size_t k = 0; k < fields.size() && match; ++k) {
            const Variant& c = cell(r, *fields[k]);
            const Variant& w = values[k];
            if (w.isNull() || c.isNull()) match = w.isNull() && c.isNull();
            else if (c.type() == VariantType::String || w.type() == VariantType::String)
                match = TextMatches(c.toString(), w.toString(), o);
            else match = Variant::compare(c, w) == 0;
        }
        if (match) return r;
    }
    return -1;
}

bool DataSet::locate(const std::string& keyFields, const std::vector<Variant>& values, LocateOptions o) {
    checkActive();
    checkBrowseMode();
    int r = findRow(fieldList(keyFields), values, o);
    if (r < 0) return false;
    scrollTo(r);
    return true;
}

Variant DataSet::lookup(const std::string& keyFields, const std::vector<Variant>& values, const std::string& resultField) {
    checkActive();
    int r = findRow(fieldList(keyFields), values, {});
    return r < 0 ? Variant::null() : cell(r, fieldByName(resultField));
}

// ---------------------------------------------------------------- changes

void DataSet::checkBrowseMode() {
    checkActive();
    if (!inEditMode()) return;
    if (modified_) post();
    else cancel();
}

void DataSet::insert() { beginInsert(false); }
void DataSet::append() { beginInsert(true); }

void DataSet::beginInsert(bool appending) {
    checkActive();
    checkBrowseMode();
    checkCanModify();
    doBeforeInsert();
    fire(beforeScroll);
    buffer_.assign(static_cast<std::size_t>(slotCount()), Variant::null());
    assigned_.assign(static_cast<std::size_t>(slotCount()), false);
    insertPos_ = appending || cur_ < 0 ? rows_.size() : cur_;
    state_ = DataSetState::Insert;
    modified_ = false;
    try {
        fire(onNewRecord);
    } catch (...) {
        if (state_ == DataSetState::Insert) {
            state_ = DataSetState::Browse;
            buffer_.clear();
            modified_ = false;
        }
        throw;
    }
    if (state_ == DataSetState::Insert) {
        modified_ = false;  // defaults set by OnNewRecord are not the user's change
        calculate(buffer_.data());
    }
    notify(DataEvent::StateChange);
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::edit() {
    checkActive();
    if (inEditMode()) return;
    if (rows_.empty()) {
        insert();
        return;
    }
    checkCanModify();
    doBeforeEdit();
    if (inEditMode() || !active() || rows_.empty()) return;  // a handler already changed the state
    buffer_ = rows_.copyRow(cur_);
    assigned_.assign(static_cast<std::size_t>(slotCount()), false);
    state_ = DataSetState::Edit;
    modified_ = false;
    notify(DataEvent::StateChange);
    fire(afterEdit);
}

void DataSet::writeRecord() {
    if (inMemory_ || !connection_) return;
    if (state_ == DataSetState::Insert) writer().insert(buffer_, assigned_);
    else writer().update(rows_.row(cur_), buffer_);
}

void DataSet::post() {
    checkActive();
    if (!inEditMode()) return;
    notify(DataEvent::UpdateRecord);
    if (!inEditMode()) return;
    doBeforePost();
    if (!inEditMode()) return;
    writeRecord();
    calculate(buffer_.data());
    if (state_ == DataSetState::Insert) {
        int pos = std::clamp(insertPos_, 0, rows_.size());
        rows_.insert(pos, std::move(buffer_));
        cur_ = pos;
    } else {
        rows_.replace(cur_, std::move(buffer_));
    }
    buffer_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
    bof_ = eof_ = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    fire(afterPost);
}

void DataSet::cancel() {
    checkActive();
    if (!inEditMode()) return;
    fire(beforeCancel);
    if (!inEditMode()) return;
    bool wasInsert = state_ == DataSetState::Insert;
    buffer_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    fire(afterCancel);
    if (wasInsert) fire(afterScroll);
}

void DataSet::deleteRecord() {
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (rows_.empty()) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Cannot perform this operation on an empty dataset");
    checkCanModify();
    doBeforeDelete();
    if (!active() || rows_.empty() || state_ == DataSetState::Insert) return;
    fire(beforeScroll);
    if (!inMemory_ && connection_) writer().remove(rows_.row(cur_));
    rows_.erase(cur_);
    buffer_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
    if (cur_ >= rows_.size()) cur_ = rows_.size() - 1;
    bof_ = eof_ = rows_.empty();
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    fire(afterDelete);
    fire(afterScroll);
}

// ---------------------------------------------------------------- snapshots and observers

std::unique_ptr<DataSet> DataSet::snapshot() const {
    auto copy = std::make_unique<DataSet>();
    copy->setName(name_);
    std::vector<int> slots;
    for (auto& f : fields_) {
        if (f->slot_ < 0) continue;
        copy->addField(f->name(), f->type(), f->size());
        slots.push_back(f->slot_);
    }
    copy->createDataSet();
    copy->rows_.reset(slots.size());
    for (int r = 0; r < rows_.size(); ++r) {
        Variant* to = copy->rows_.appendRow();
        for (std::size_t k = 0; k < slots.size(); ++k) to[k] = rows_.row(r)[slots[k]];
    }
    copy->cur_ = copy->rows_.empty() ? -1 : 0;
    copy->eof_ = copy->rows_.empty();
    return copy;
}

std::shared_ptr<DataSet::SavedState> DataSet::saveState() const {
    return std::make_shared<SavedState>(SavedState{rows_, cur_, bof_, eof_, state_, buffer_, assigned_, modified_, insertPos_});
}

void DataSet::restoreState(const SavedState& s) {
    rows_ = s.rows;
    cur_ = s.cur;
    bof_ = s.bof;
    eof_ = s.eof;
    state_ = s.state;
    buffer_ = s.buffer;
    assigned_ = s.assigned;
    modified_ = s.modified;
    insertPos_ = s.insertPos;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
}

void DataSet::enableControls() {
    if (disableCount_ > 0 && --disableCount_ == 0) notify(DataEvent::DataSetChange);
}

int DataSet::addObserver(Observer o) {
    observers_.emplace_back(nextObserverId_, std::move(o));
    return nextObserverId_++;
}

void DataSet::removeObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](auto& p) { return p.first == id; }),
                     observers_.end());
}

void DataSet::notify(DataEvent e, Field* f) {
    if (disableCount_ > 0 && e != DataEvent::UpdateRecord) return;
    auto copy = observers_;  // an observer may remove itself
    for (auto& [id, o] : copy) o(*this, e, f);
}

}  // namespace db
