/*
 * Keeps a query's result as a table of fields that can be moved through, edited and written back
 * over a Connection. open or refresh reads the command text either page by page (read-only,
 * pageable datasets) or with one queryTable call; bindFields then lines the fields up with the
 * result columns, and finishOpen places the dataset on the first row. Edit and Insert work on
 * buffer_; post hands the buffer to a RecordWriter made on first use for the base table and then
 * moves it into rows_, while cancel drops it. Calculated fields take the slots after the result
 * columns and are filled by onCalcFields in the CalcFields state, which points every field at one
 * row. Observers hear of state, record and field changes unless controls are disabled.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstdlib>

#include "platform/db/RecordWriter.h"
#include "platform/db/SqlText.h"

namespace db {
namespace {

// One shared Null that can be returned by reference wherever a cell does not exist, so it has to
// outlive every call.
const Variant kNull = Variant::null();

// Turns a catalog column type into a field type; a type the switch does not list becomes Variant.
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

// Works out a field type from the engine's kind and the declared type text. size is set only when
// the text has a "(" and contains "char": "varchar(40)" gives size 40 and, with kind String,
// FieldType::String, while "text" leaves size alone and gives Memo. For Int the text chooses
// Smallint, Tinyint or LargeInt, and anything else is Integer.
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

// The reverse mapping, which createDataSet uses to describe the columns of an in-memory dataset.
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

// With partialKey the cell only has to start with the wanted text: "Smith" matches "Sm", but "S"
// does not, because compare stops at the cell's own length. An empty wanted text matches every
// cell.
bool TextMatches(const std::string& cell, const std::string& wanted, LocateOptions o) {
    std::string a = o.caseInsensitive ? LowerText(cell) : cell;
    std::string b = o.caseInsensitive ? LowerText(wanted) : wanted;
    return o.partialKey ? a.compare(0, b.size(), b) == 0 : a == b;
}

}  // namespace

// What saveState captures and restoreState puts back: the rows, the position and any edit in
// progress. The fields and columns_ are not part of it.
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

// Detaching stops the connection's refresh-all walk from reaching this dataset, and every field
// loses its link back to it.
DataSet::~DataSet() {
    if (connection_) connection_->detach(this);
    for (auto& f : fields_) f->dataSet_ = nullptr;
}

// When the connection changes, an open dataset is closed first, which posts or cancels any pending
// edit. The writer is dropped because it was made on the old connection.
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
    // Fields can only be added while the dataset is closed, and names must be unique ignoring
    // case. Marking the field as declared makes bindFields keep it even when the result has no
    // such column.
    if (active()) throw DbError("Cannot add fields to an open dataset");
    if (findField(f->name())) throw DbError("Duplicate field name '" + f->name() + "'");
    f->dataSet_ = this;
    fields_.push_back(std::move(f));
    declared_.push_back(true);
    return *fields_.back();
}

Field& DataSet::addField(const std::string& name, FieldType type, int size) {
    return addField(MakeField(name, type, size));
}

// Its slot is assigned in bindFields, after all the result columns.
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

// Takes the field out of the list without deleting it, because release gives up ownership.
// declared_ is erased at the same index, since both vectors must stay parallel.
void DataSet::forgetField(Field* f) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].get() == f) {
            fields_[i].release();
            fields_.erase(fields_.begin() + static_cast<long>(i));
            declared_.erase(declared_.begin() + static_cast<long>(i));
            return;
        }
}

// Only columns that come from a base table have a catalog entry; expressions answer nullptr. When
// baseColumn is empty, the result's own name is looked up instead.
const CatalogColumn* DataSet::catalogColumn(const ColumnInfo& c) const {
    if (c.baseTable.empty()) return nullptr;
    const CatalogTable* t = catalog().table(c.baseTable);
    return t ? t->column(c.baseColumn.empty() ? c.name : c.baseColumn) : nullptr;
}

// Rebuilds fields_ in result-column order. Column i gets slot i, taken from an old field of the
// same name that is not calculated (keeping its declared flag) or from a new default field.
// Calculated fields come next, then declared fields the result lacks, with slot -1, and old
// default fields are dropped. Example: with columns (id, name) and old fields Name (declared),
// Total (calculated) and Note (declared), the result is id in slot 0 (new), Name in slot 1, Total
// in slot 2 and Note in slot -1.
void DataSet::bindFields(const std::vector<ColumnInfo>& columns) {
    std::vector<std::unique_ptr<Field>> pool = std::move(fields_);
    std::vector<bool> poolDeclared = std::move(declared_);
    fields_.clear();
    declared_.clear();
    // Answers pool.size() when there is no match. An entry already taken is null and is skipped,
    // so if the same column name appears twice, the second one gets a new field.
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
            // The catalog type, when known, wins over the engine's. A catalog size is kept only
            // for Varchar.
            FieldType type = cc ? TypeOfCatalogColumn(*cc) : TypeOfColumn(col, size);
            if (cc) size = cc->type == ColumnType::Varchar ? cc->size : 0;
            // The catalog's spelling of a name reads better than the server's lower-case folding.
            const std::string& name = cc && SameText(cc->name, col.name) ? cc->name : col.name;
            // fieldFactory may answer null, which falls back to the default field.
            if (fieldFactory) f = fieldFactory(col, type, size);
            if (!f) f = MakeField(name, type, size);
        }
        // A reused field also takes the catalog's varchar size here.
        if (cc && cc->type == ColumnType::Varchar && cc->size > 0) f->setSize(cc->size);
        f->dataSet_ = this;
        f->slot_ = static_cast<int>(i);
        fields_.push_back(std::move(f));
        declared_.push_back(declared);
    }
    // calcCount_ is counted again from scratch, because calculate and calculateAll depend on it.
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
            // The field is destroyed when pool goes out of scope; its link to the dataset is
            // cleared first.
            pool[i]->dataSet_ = nullptr;  // an old default field: goes away here
        }
    }
    // calculate, refresh's layout check and the writer all read columns_.
    columns_ = columns;
}

// ---------------------------------------------------------------- rows and pages

void DataSet::setPaging(bool on, int pageRows, int residentRows) {
    // Takes effect at the next open or refresh, through openPaged. pageRows is at least 1 and
    // residentRows at least 0.
    pageable_ = on;
    pageRows_ = std::max(1, pageRows);
    residentRows_ = std::max(0, residentRows);
}

// Answers a pointer into the paged rows when paging is on, and into rows_ otherwise.
Variant* DataSet::rowAt(int r) const { return paging_ ? paging_->row(r) : const_cast<RowStore&>(rows_).row(r); }

int DataSet::bufferedRows() const { return paging_ ? paging_->held() : rows_.size(); }

// Asks for the rows of a read-only result in pages when it may be read so.
std::unique_ptr<PagedRows> DataSet::openPaged(std::vector<ColumnInfo>& cols) {
    // knownTotals_ is moved out before the early return, so it is used up by this open even when
    // paging is not used.
    std::unique_ptr<KnownTotals> known = std::move(knownTotals_);  // for this open only
    // A null answer tells the caller to read the whole result at once.
    if (!pageable_ || !readOnly_ || !connection_) return nullptr;
    // Through these callbacks the paged rows learn how wide a row is (calculated slots included),
    // get each page's rows calculated, and can read cur_.
    PagedRows::Owner owner{
        [this] { return slotCount(); },
        [this](Variant* row) { calculate(row); },
        [this] { return cur_; },
    };
    return PagedRows::Open(*connection_, catalog(), {commandText_, updateTable_, name_, pageRows_, residentRows_},
                           std::move(owner), cols, known.get());
}

// Answers the total kept by the paged rows when they have one. Otherwise it adds the non-null
// cells of every row through toMoney.
Money DataSet::sum(const std::string& fieldName) const {
    const Field& f = fieldByName(fieldName);
    if (paging_)
        if (const Money* total = paging_->sum(f.slot_)) return *total;
    Money total;
    for (int r = 0; r < rowCount(); ++r) {
        const Variant& v = cell(r, f);
        if (!v.isNull()) total = total + v.toMoney();
    }
    return total;
}

// ---------------------------------------------------------------- values

const Variant* DataSet::currentRow() const {
    // Picks the row the fields read from: the row being calculated, the edit buffer, or the
    // current stored row in Browse. It answers nullptr when inactive or when there is no current
    // row.
    switch (state_) {
        case DataSetState::CalcFields: return calcRow_;
        case DataSetState::Edit:
        case DataSetState::Insert: return buffer_.data();
        case DataSetState::Browse: return cur_ >= 0 && cur_ < rowCount() ? rowAt(cur_) : nullptr;
        default: return nullptr;
    }
}

// Answers kNull when there is no row or the slot lies past the row's width.
const Variant& DataSet::otherSlotValue(int slot) const {
    const Variant* r = currentRow();
    return r && slot < slotCount() ? r[slot] : kNull;
}

// The stored value from before any edit. An insert has none, so it answers Null.
Variant DataSet::oldSlotValue(int slot) const {
    if (state_ == DataSetState::Insert) return Variant::null();
    if (cur_ < 0 || cur_ >= rowCount() || slot >= slotCount()) return Variant::null();
    return rowAt(cur_)[slot];
}

void DataSet::storeField(Field& f, const Variant& v) {
    int slot = f.slot_;
    // While calculating, only calculated fields may be set, and their values go into the row being
    // calculated.
    if (state_ == DataSetState::CalcFields) {
        if (!f.calculated()) throw DbError("Field '" + f.name() + "' cannot be modified while calculating");
        calcRow_[slot] = v;
        return;
    }
    // Outside a calculation, a calculated field is written straight into the buffer or the stored
    // current row. modified_ is not set, so the value alone never causes a post.
    if (f.calculated()) {
        Variant* r = inEditMode() ? buffer_.data() : (cur_ >= 0 ? rowAt(cur_) : nullptr);
        if (r) r[slot] = v;
        notify(DataEvent::FieldChange, &f);
        return;
    }
    if (!inEditMode())
        throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Dataset not in edit or insert mode");
    if (f.readOnly()) throw DbError("Field '" + f.name() + "' cannot be modified");
    // assigned_ goes to the writer's insert along with the buffer. modified_ makes checkBrowseMode
    // post rather than cancel.
    buffer_[slot] = v;
    assigned_[slot] = true;
    modified_ = true;
    if (f.onChange) f.onChange(f);
    // Checked again because onChange may have posted or cancelled the edit.
    if (inEditMode()) calculate(buffer_.data());
    notify(DataEvent::FieldChange, &f);
}

// Answers kNull for a row out of range and for a field without a slot, such as a declared field
// the result lacks (slot -1).
const Variant& DataSet::cell(int row, const Field& f) const {
    if (row < 0 || row >= rowCount() || f.slot_ < 0 || f.slot_ >= slotCount()) return kNull;
    return rowAt(row)[f.slot_];
}

Variant DataSet::valueAt(int row, const std::string& fieldName) const { return cell(row, fieldByName(fieldName)); }

// The current row under edit is read through the buffer. Any other row is read by switching for a
// moment to CalcFields with calcRow_ on that row, since currentRow then answers calcRow_. The
// state is put back whether the read ends normally or throws.
std::string DataSet::textAt(int row, const Field& f, bool display) {
    if (row < 0 || row >= rowCount()) return {};
    if (row == cur_ && inEditMode()) return display ? f.displayText() : f.editText();
    // Reads through the calculation state, which points the fields at one row.
    Variant* savedRow = calcRow_;
    DataSetState saved = state_;
    calcRow_ = rowAt(row);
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

// Sets the calculated slots (from columns_.size() to slotCount()) to Null first, so a handler that
// skips a field leaves Null rather than an older value. The previous calcRow_ and state are saved,
// so calls can nest, and they are restored even when the handler throws.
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

// Widens the stored rows to slotCount() even when there is no handler, so every calculated slot
// exists before anything reads it.
void DataSet::calculateAll() {
    if (paging_) return;  // pages are calculated as they are read
    rows_.widen(static_cast<std::size_t>(slotCount()));
    if (calcCount_ == 0 || !onCalcFields) return;
    for (int r = 0; r < rows_.size(); ++r) calculate(rows_.row(r));
}

// ---------------------------------------------------------------- life

void DataSet::checkActive() const {
    if (!active())
        throw DbError((name_.empty() ? std::string("Dataset") : name_) +
                      ": Cannot perform this operation on a closed dataset");
}

void DataSet::checkCanModify() const {
    if (readOnly_)
        throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Cannot modify a read-only dataset");
}

// beforeOpen fires before the connection and command text are checked, so its handler can still
// set them.
void DataSet::open() {
    if (active()) return;
    fire(beforeOpen);
    if (!connection_) throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": Missing Connection");
    if (commandText_.empty())
        throw DbError((name_.empty() ? std::string("Dataset") : name_) + ": CommandText does not return a result set");
    paging_.reset();
    inMemory_ = false;
    writer_.reset();
    std::vector<ColumnInfo> cols;
    // Fields are bound first so that slotCount() is known; rows_ is then emptied at that width,
    // and rows come from paging_ from here on.
    if (auto paging = openPaged(cols)) {
        bindFields(cols);
        rows_.reset(static_cast<std::size_t>(slotCount()));
        paging_ = std::move(paging);
    } else {
        ResultTable rs = connection_->queryTable(commandText_);
        bindFields(rs.columns);
        rows_ = std::move(rs.rows);
    }
    finishOpen();
}

// Opens with no query: the columns are the fields already declared, excluding calculated ones.
// Because inMemory_ is set, post, delete and refresh leave the database alone.
void DataSet::createDataSet() {
    if (active()) close();
    std::vector<ColumnInfo> cols;
    for (auto& f : fields_)
        if (!f->calculated()) cols.push_back(ColumnInfo{f->name(), "", "", "", KindOfFieldType(f->type())});
    fire(beforeOpen);
    bindFields(cols);
    rows_.reset(cols.size());
    paging_.reset();
    inMemory_ = true;
    writer_.reset();
    finishOpen();
}

// Shared end of open and createDataSet. On an empty result, cur_ is -1 and bof and eof are both
// true. afterScroll fires only if the dataset is still open after afterOpen and has rows.
void DataSet::finishOpen() {
    state_ = DataSetState::Browse;
    cur_ = (rowCount() == 0) ? -1 : 0;
    bof_ = true;
    eof_ = (rowCount() == 0);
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
    // A modified edit is posted and an unmodified one cancelled. The active checks after this and
    // after beforeClose cover handlers that have already closed the dataset.
    checkBrowseMode();
    if (!active()) return;
    fire(beforeClose);
    if (!active()) return;
    rows_.clear();
    paging_.reset();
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

// Made on first use, for updateTable_ or else the base table of the command text. open, close,
// setConnection and a layout change in refresh drop it, so the next write makes it again.
RecordWriter& DataSet::writer() {
    if (!writer_) {
        if (!connection_) throw DbError("Missing Connection");
        std::string table = updateTable_.empty() ? BaseTableOf(commandText_) : updateTable_;
        writer_ = std::make_shared<RecordWriter>(*connection_, &catalog(), table, columns_);
    }
    return *writer_;
}

// Reads the result again and tries to stay on the same row: first by key, then by the old index.
// If the writer cannot name key slots, the DbError leaves keySlots empty and only the index is
// used.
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
    if (cur_ >= 0 && cur_ < rowCount())
        for (int s : keySlots) key.push_back(rowAt(cur_)[s]);
    int oldIndex = cur_;
    std::vector<ColumnInfo> cols;
    ResultTable rs;
    std::unique_ptr<PagedRows> paging = openPaged(cols);
    if (!paging) {
        rs = connection_->queryTable(commandText_);
        cols = rs.columns;
    }
    bool sameLayout = cols.size() == columns_.size();
    for (std::size_t i = 0; sameLayout && i < columns_.size(); ++i)
        sameLayout = SameText(cols[i].name, columns_[i].name);
    // A different column layout binds the fields again and drops both the writer and the saved
    // key, because the old slots no longer mean the same columns.
    if (!sameLayout) {
        bindFields(cols);
        writer_.reset();
        key.clear();
    }
    paging_ = std::move(paging);
    if (paging_) rows_.reset(static_cast<std::size_t>(slotCount()));
    else rows_ = std::move(rs.rows);
    calculateAll();
    // The old index is clamped to the new row count: index 7 with 5 rows now gives 4.
    cur_ = rowCount() == 0 ? -1 : std::min(std::max(oldIndex, 0), rowCount() - 1);
    if (!key.empty() && !keySlots.empty()) {
        // -2 from the paged rows means they did not answer, so the rows are scanned. A key that is
        // not found (-1) keeps the clamped index.
        int at = paging_ ? paging_->keyRow(keySlots, key) : -2;
        for (int r = 0; at == -2 && r < rowCount(); ++r) {
            bool match = true;
            for (std::size_t k = 0; k < keySlots.size() && match; ++k) match = rowAt(r)[keySlots[k]] == key[k];
            if (match) at = r;
        }
        if (at >= 0) cur_ = at;
    }
    bof_ = eof_ = rowCount() == 0;
    notify(DataEvent::DataSetChange);
    fire(afterRefresh);
}

// ---------------------------------------------------------------- navigation

void DataSet::scrollTo(int index) {
    // Performs no bounds check, so callers pass a valid index. It clears bof and eof, and callers
    // set them again where needed.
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
    cur_ = (rowCount() == 0) ? -1 : 0;
    bof_ = true;
    eof_ = (rowCount() == 0);
    notify(DataEvent::RecordChange);
    fire(afterScroll);
}

// On an empty dataset cur_ becomes -1 and both flags are true.
void DataSet::last() {
    checkActive();
    checkBrowseMode();
    fire(beforeScroll);
    cur_ = rowCount() - 1;
    eof_ = true;
    bof_ = (rowCount() == 0);
    notify(DataEvent::RecordChange);
    fire(afterScroll);
}

// Answers how far it really moved and sets eof or bof when it fell short. Example: with 5 rows,
// cur_ 3 and distance 4, the target is clamp(7, 0, 4) = 4, so it moves 1, sets eof after scrollTo
// and answers 1. On the last row, distance 1 moves 0 and fires no event.
int DataSet::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    if (distance == 0 || (rowCount() == 0)) {
        if (distance > 0) eof_ = true;
        if (distance < 0) bof_ = true;
        return 0;
    }
    int target = std::clamp(cur_ + distance, 0, rowCount() - 1);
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

void DataSet::next() {
    // The direct step skips the checks when a next row exists in Browse. At the end, moveBy sets
    // eof.
    if (state_ == DataSetState::Browse && cur_ >= 0 && cur_ + 1 < rowCount()) scrollTo(cur_ + 1);  // a walk's step
    else moveBy(1);
}
void DataSet::prior() { moveBy(-1); }

// Numbered from 1; 0 during an insert or when there is no row.
int DataSet::recNo() const {
    if (state_ == DataSetState::Insert || cur_ < 0) return 0;
    return cur_ + 1;
}

void DataSet::setRecNo(int n) {
    checkActive();
    checkBrowseMode();
    if ((rowCount() == 0)) return;
    int target = std::clamp(n - 1, 0, rowCount() - 1);
    if (target != cur_) scrollTo(target);
}

// Splits on ';' and trims spaces: "a; ;b" gives a and b. An empty string gives no fields, and an
// unknown name throws.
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

// Answers the first matching row, or -1. Null matches only Null, a string on either side compares
// as text using the options, and other values use Variant::compare. The paged rows are asked
// first, and -2 from them means the rows are scanned.
int DataSet::findRow(const std::vector<Field*>& fields, const std::vector<Variant>& values, LocateOptions o) const {
    if (fields.size() != values.size()) throw DbError("Locate: the number of fields and values differ");
    if (paging_) {
        std::vector<int> slots;
        for (const Field* f : fields) slots.push_back(f->slot_);
        if (int at = paging_->keyRow(slots, values); at != -2) return at;
    }
    for (int r = 0; r < rowCount(); ++r) {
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

// Does not move the dataset or end a pending edit, and always matches exactly and with case.
Variant DataSet::lookup(const std::string& keyFields, const std::vector<Variant>& values,
                        const std::string& resultField) {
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
    // The buffer starts all Null and unassigned, so the writer's insert sends only the columns
    // that were set.
    buffer_.assign(static_cast<std::size_t>(slotCount()), Variant::null());
    assigned_.assign(static_cast<std::size_t>(slotCount()), false);
    // The new row goes before the current one, or at the end when appending or when there is no
    // current row.
    insertPos_ = appending || cur_ < 0 ? rows_.size() : cur_;
    state_ = DataSetState::Insert;
    modified_ = false;
    try {
        fire(onNewRecord);
    } catch (...) {
        // If onNewRecord throws, the insert is abandoned, unless the handler has already changed
        // the state itself.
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
    // On an empty dataset, edit becomes an insert.
    if ((rowCount() == 0)) {
        insert();
        return;
    }
    checkCanModify();
    doBeforeEdit();
    if (inEditMode() || !active() || (rowCount() == 0)) return;  // a handler already changed the state
    // The buffer starts as the current row, and the stored row keeps the old values for the
    // writer's update.
    buffer_ = rows_.copyRow(cur_);
    assigned_.assign(static_cast<std::size_t>(slotCount()), false);
    state_ = DataSetState::Edit;
    modified_ = false;
    notify(DataEvent::StateChange);
    fire(afterEdit);
}

// An insert sends the buffer with its assigned flags; an update sends the stored row (old values)
// together with the buffer.
void DataSet::writeRecord() {
    if (inMemory_ || !connection_) return;
    if (state_ == DataSetState::Insert) writer().insert(buffer_, assigned_);
    else writer().update(rows_.row(cur_), buffer_);
}

void DataSet::post() {
    checkActive();
    if (!inEditMode()) return;
    // UpdateRecord gives observers a chance to put their pending text into the buffer. The state
    // is checked again after it and after doBeforePost, since either one can end the edit.
    notify(DataEvent::UpdateRecord);
    if (!inEditMode()) return;
    doBeforePost();
    if (!inEditMode()) return;
    writeThenSettle([&] { writeRecord(); }, [&] { settlePost(); }, [&] { fire(afterPost); });
}

void DataSet::writeThenSettle(const std::function<void()>& write, const std::function<void()>& settle,
                              const std::function<void()>& after) {
    try {
        write();
    } catch (const DbError& e) {
        // A write that committed by itself may be stored although it failed (its answer was
        // lost, or its flush to disk failed): the dataset keeps it as done, since doing it
        // again could store a row twice or report a deleted row as changed by another user,
        // and the failure passes on for the user to read.
        if (!MayHaveCommitted(e.sqlState())) throw;
        settle();
        try {
            after();
        } catch (...) {
            // What may be stored is what the user must be told.
        }
        throw;
    }
    settle();
    after();
}

// Example: insertPos_ 10 with 8 rows stored puts the row at 8. The row just posted becomes the
// current one.
void DataSet::settlePost() {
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
}

void DataSet::cancel() {
    checkActive();
    if (!inEditMode()) return;
    // The state is checked again because beforeCancel may have posted or cancelled the edit
    // itself.
    fire(beforeCancel);
    if (!inEditMode()) return;
    bool wasInsert = state_ == DataSetState::Insert;
    buffer_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
    fire(afterCancel);
    // An abandoned insert fires afterScroll, matching the beforeScroll that beginInsert fired.
    if (wasInsert) fire(afterScroll);
}

// During an insert, delete just drops the new row. An empty dataset throws, and the state is
// checked again after doBeforeDelete.
void DataSet::deleteRecord() {
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if ((rowCount() == 0))
        throw DbError((name_.empty() ? std::string("Dataset") : name_) +
                      ": Cannot perform this operation on an empty dataset");
    checkCanModify();
    doBeforeDelete();
    if (!active() || (rowCount() == 0) || state_ == DataSetState::Insert) return;
    fire(beforeScroll);
    writeThenSettle(
        [&] {
            if (!inMemory_ && connection_) writer().remove(rows_.row(cur_));
        },
        [&] { settleDelete(); },
        [&] {
            fire(afterDelete);
            fire(afterScroll);
        });
}

// Deleting the last row moves cur_ to the new last row, and to -1 when no rows remain.
void DataSet::settleDelete() {
    rows_.erase(cur_);
    buffer_.clear();
    state_ = DataSetState::Browse;
    modified_ = false;
    if (cur_ >= rowCount()) cur_ = rowCount() - 1;
    bof_ = eof_ = (rowCount() == 0);
    notify(DataEvent::StateChange);
    notify(DataEvent::RecordChange);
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
    for (int r = 0; r < rowCount(); ++r) {
        Variant* to = copy->rows_.appendRow();
        for (std::size_t k = 0; k < slots.size(); ++k) to[k] = rowAt(r)[slots[k]];
    }
    copy->cur_ = copy->rows_.empty() ? -1 : 0;
    copy->eof_ = copy->rows_.empty();
    return copy;
}

// Captures the rows, position and edit buffer; fields and columns_ are not part of it.
std::shared_ptr<DataSet::SavedState> DataSet::saveState() const {
    return std::make_shared<SavedState>(
        SavedState{rows_, cur_, bof_, eof_, state_, buffer_, assigned_, modified_, insertPos_});
}

// Observers hear a state change and a data change, since both the position and the state may
// differ.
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

// Only the call that takes the count back to zero sends a DataSetChange. Calls made while nothing
// is disabled are ignored.
void DataSet::enableControls() {
    if (disableCount_ > 0 && --disableCount_ == 0) notify(DataEvent::DataSetChange);
}

// Ids only grow, so the id removeObserver is given never stands for a later observer.
int DataSet::addObserver(Observer o) {
    observers_.emplace_back(nextObserverId_, std::move(o));
    return nextObserverId_++;
}

void DataSet::removeObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](auto& p) { return p.first == id; }),
                     observers_.end());
}

void DataSet::notify(DataEvent e, Field* f) {
    // UpdateRecord is the one event delivered while controls are disabled.
    if (disableCount_ > 0 && e != DataEvent::UpdateRecord) return;
    if (observers_.empty()) return;
    // An observer added during the loop is not called until the next event.
    auto copy = observers_;  // an observer may remove itself
    for (auto& [id, o] : copy) o(*this, e, f);
}

}  // namespace db
