#pragma once
// The dataset: an open result (a static snapshot of a SELECT, or rows kept in memory) with a
// cursor, typed fields, states browse/edit/insert and the classic events, in their classic
// order:
//   Open   = BeforeOpen, AfterOpen (+ AfterScroll when not empty)
//   Insert = BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Edit   = BeforeEdit, AfterEdit
//   Post   = BeforePost, write, AfterPost
//   Cancel = BeforeCancel, AfterCancel (+ AfterScroll after a cancelled insert)
//   Delete = BeforeDelete, BeforeScroll, delete, AfterDelete, AfterScroll
//   moves  = BeforeScroll, AfterScroll (only when the cursor really moves)
//   Close  = BeforeClose, AfterClose
// OnCalcFields runs for every fetched row and after every field change.
// Implicit rules: Edit while editing or inserting does nothing; Edit on an empty dataset
// inserts; Insert, Append, moves, Refresh and Close while editing post the record when it was
// modified and cancel it otherwise (values set in OnNewRecord are not a modification); Delete
// while inserting cancels; Delete while editing drops the edits and deletes the row. An
// exception (os::EAbort included) from a Before event leaves the dataset as it was. A write
// that failed but may have been stored (db::MayHaveCommitted) leaves the record posted, or the
// row deleted, and its failure passes on.
// An updatable dataset writes its changes back to the one base table of its SELECT.
//
// Paging: a read-only dataset that may page (setPaging, which a grid asks for) keeps the
// rows of a large result out of memory (platform/db/PagedRows.h). A result of a few rows, a
// result without a key to read pages by and an updatable dataset keep every row as they
// always did.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/PagedRows.h"
#include "platform/db/RowStore.h"

namespace db {

class RecordWriter;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// What observers (bound controls, record buttons) are told.
enum class DataEvent {
    StateChange,    // state changed (edit, insert, browse, open, close)
    RecordChange,   // the cursor moved, or the current record was posted, cancelled or deleted
    FieldChange,    // a field of the current record changed (the field is passed)
    DataSetChange,  // rows were (re)loaded: open, refresh, EnableControls
    UpdateRecord,   // about to post: bound editors write their pending text now
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class DataSet {
public:
    using Event = std::function<void(DataSet&)>;
    using Observer = std::function<void(DataSet&, DataEvent, Field*)>;

    DataSet();
    explicit DataSet(Connection* connection);
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // --- set-up ---
    void setConnection(Connection* c);
    // Called by a connection that goes away before its datasets.
    void forgetConnection() {
        connection_ = nullptr;
        writer_.reset();
        if (paging_) paging_->forgetConnection();
    }
    Connection* connection() const { return connection_; }
    void setCommandText(std::string sql) { commandText_ = std::move(sql); }
    const std::string& commandText() const { return commandText_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    bool readOnly() const { return readOnly_; }
    // The table written back to; found from the SELECT when not set.
    void setUpdateTable(std::string t) { updateTable_ = std::move(t); }
    // Lets a read-only result of more than residentRows rows be read pageRows at a time.
    void setPaging(bool on, int pageRows = 200, int residentRows = 1000);
    bool paging() const { return pageable_; }
    bool paged() const { return paging_ != nullptr; }  // the open result is read in pages
    // For the next open only: the number of rows and the sums of the money columns (by column
    // name) as the caller keeps them, asked of the engine otherwise. Used when the result pages
    // and every money column has its sum here.
    using KnownTotals = PagedRows::KnownTotals;
    void setKnownTotals(KnownTotals totals) { knownTotals_ = std::make_unique<KnownTotals>(std::move(totals)); }
    // Rows held in memory now (every row, or the pages kept).
    int bufferedRows() const;
    // Keys held to find the pages (every row's, one a page, or none yet).
    int heldKeys() const { return paging_ ? paging_->heldKeys() : 0; }
    // The catalog that types fields and gives keys and sizes (the process catalog by default).
    void setCatalog(const Catalog* c) { catalog_ = c; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }

    // Declared fields (a form's persistent fields, calculated fields, in-memory definitions).
    // They keep their identity across Close and Open; a declared field for a catalog column
    // takes the catalog's width.
    Field& addField(std::unique_ptr<Field> f);
    Field& addField(const std::string& name, FieldType type, int size = 0);
    Field& addCalculatedField(const std::string& name, FieldType type, int size = 0);
    // Pluggable field classes: consulted for every undeclared column.
    std::function<std::unique_ptr<Field>(const ColumnInfo&, FieldType, int size)> fieldFactory;

    // --- life ---
    void open();
    void close();
    // An in-memory dataset of the declared fields (no connection needed).
    void createDataSet();
    void refresh();  // re-reads the rows, keeping the current record where it can
    void requery() {
        close();
        open();
    }
    bool active() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    bool inEditMode() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    bool modified() const { return modified_; }

    // --- navigation ---
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty() const { return rowCount() == 0 && state_ != DataSetState::Insert; }
    int recordCount() const { return rowCount(); }
    int recNo() const;  // 1-based; 0 when empty or inserting
    void setRecNo(int n);
    bool locate(const std::string& keyFields, const std::vector<Variant>& values, LocateOptions o = {});
    bool locate(const std::string& keyField, const Variant& value, LocateOptions o = {}) {
        return locate(keyField, std::vector<Variant>{value}, o);
    }
    // The value of resultField in the first row matching, without moving; Null when none.
    Variant lookup(const std::string& keyFields, const std::vector<Variant>& values, const std::string& resultField);

    // --- changes ---
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode();  // posts when modified, cancels otherwise

    // --- fields ---
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int i) const { return *fields_[static_cast<std::size_t>(i)]; }
    Field* findField(const std::string& name) const;    // ignoring case
    Field& fieldByName(const std::string& name) const;  // raises DbError when absent
    Field& operator[](const std::string& name) const { return fieldByName(name); }

    // --- walking rows without moving the cursor or firing events ---
    // (The reference stays good until another row is read.)
    const Variant& cell(int row, const Field& f) const;
    Variant valueAt(int row, const std::string& fieldName) const;
    // A field's display (or edit) text for any row, as its field class formats it, without
    // moving the cursor or firing events (grids show every row this way). The current row
    // while editing shows the values being edited.
    std::string textAt(int row, const Field& f, bool display = true);
    // A detached in-memory copy of the rows and fields (reports read through it).
    std::unique_ptr<DataSet> snapshot() const;
    // The sum of a field over every row (Null counts as 0), exact; a paged dataset answers a
    // money column from the sums taken when it was opened.
    Money sum(const std::string& fieldName) const;

    // --- controls ---
    void disableControls() { ++disableCount_; }
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }
    int addObserver(Observer o);
    void removeObserver(int id);

    // --- events ---
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, onNewRecord, afterInsert;
    Event beforeEdit, afterEdit, beforePost, afterPost;
    Event beforeCancel, afterCancel, beforeDelete, afterDelete;
    Event beforeScroll, afterScroll, onCalcFields, afterRefresh;

    // The whole record state, for putting a dataset back after a failed transaction.
    struct SavedState;
    std::shared_ptr<SavedState> saveState() const;
    void restoreState(const SavedState& s);

protected:
    // The steps a dataset class may extend (permission checks run here before the events).
    virtual void doBeforeInsert() { fire(beforeInsert); }
    virtual void doBeforeEdit() { fire(beforeEdit); }
    virtual void doBeforeDelete() { fire(beforeDelete); }
    virtual void doBeforePost() { fire(beforePost); }
    void fire(const Event& e) {
        if (e) e(*this);
    }

private:
    friend class Field;

    // The value in a slot of the current record; the browsing case is inline because a walk
    // over many rows reads fields this way.
    const Variant& slotValue(int slot) const {
        if (state_ == DataSetState::Browse && cur_ >= 0 && slot < slotCount()) {
            if (!paging_) {
                if (cur_ < rows_.size()) return rows_.row(cur_)[slot];
            } else {
                return paging_->row(cur_)[slot];
            }
        }
        return otherSlotValue(slot);
    }
    const Variant& otherSlotValue(int slot) const;
    Variant oldSlotValue(int slot) const;
    void storeField(Field& f, const Variant& v);
    void forgetField(Field* f);

    void checkActive() const;
    void checkCanModify() const;
    void bindFields(const std::vector<ColumnInfo>& columns);
    void calculate(Variant* row);
    void finishOpen();
    void writeRecord();
    // Runs a write that commits by itself, then settle and the After events; a write that may
    // have been stored (db::MayHaveCommitted) is settled as done before its failure passes on.
    void writeThenSettle(const std::function<void()>& write, const std::function<void()>& settle,
                         const std::function<void()>& after);
    void settlePost();    // the edited record becomes the current row, in browse
    void settleDelete();  // the current row leaves the dataset
    RecordWriter& writer();
    const Catalog& catalog() const { return catalog_ ? *catalog_ : GlobalCatalog(); }
    const CatalogColumn* catalogColumn(const ColumnInfo& c) const;
    int findRow(const std::vector<Field*>& fields, const std::vector<Variant>& values, LocateOptions o) const;
    std::vector<Field*> fieldList(const std::string& names) const;
    void calculateAll();
    void beginInsert(bool append);
    void scrollTo(int index);
    void notify(DataEvent e, Field* f = nullptr);
    int slotCount() const { return static_cast<int>(columns_.size()) + calcCount_; }
    const Variant* currentRow() const;
    int rowCount() const { return paging_ ? paging_->count() : rows_.size(); }
    Variant* rowAt(int r) const;  // every row of a resident result, a page's row when paged
    // The open result in pages, its columns put in cols; null when every row is read.
    std::unique_ptr<PagedRows> openPaged(std::vector<ColumnInfo>& cols);

    Connection* connection_ = nullptr;
    const Catalog* catalog_ = nullptr;
    std::string commandText_, updateTable_, name_;
    bool readOnly_ = false;
    bool inMemory_ = false;

    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<bool> declared_;       // per field: declared by the owner (kept across Close)
    std::vector<ColumnInfo> columns_;  // the result's columns; slots 0..n-1
    int calcCount_ = 0;

    RowStore rows_;  // every slot of every row (columns, then calculated fields)
    bool pageable_ = false;
    int pageRows_ = 200, residentRows_ = 1000;
    std::unique_ptr<PagedRows> paging_;  // set while the open result is read in pages
    std::unique_ptr<KnownTotals> knownTotals_;
    int cur_ = -1;
    bool bof_ = true, eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    Row buffer_;                  // the record being edited or inserted
    std::vector<bool> assigned_;  // slots set since Edit/Insert began
    bool modified_ = false;
    int insertPos_ = 0;
    Variant* calcRow_ = nullptr;  // the row OnCalcFields fills
    DataSetState stateBeforeCalc_ = DataSetState::Inactive;

    int disableCount_ = 0;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
    std::shared_ptr<RecordWriter> writer_;
};

inline const Variant& Field::stored() const {
    static const Variant null = Variant::null();
    if (!dataSet_ || slot_ < 0) return null;
    return dataSet_->slotValue(slot_);
}

}  // namespace db
