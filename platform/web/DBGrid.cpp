#include "platform/web/DBGrid.h"

#include <algorithm>

#include "platform/db/DbError.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/ShownName.h"
#include "platform/web/StdControls.h"

namespace web {
namespace {

constexpr int kWindowBefore = 40;  // rows before the current one sent with every update
constexpr int kWindowRows = 100;
constexpr int kMaxPage = 500;
const char* kCheck = "\u2713";

std::vector<CellTextHook>& Hooks() {
    static std::vector<CellTextHook> hooks;
    return hooks;
}

bool IsNumber(db::FieldType t) {
    switch (t) {
        case db::FieldType::Integer:
        case db::FieldType::Smallint:
        case db::FieldType::Tinyint:
        case db::FieldType::LargeInt:
        case db::FieldType::Currency:
        case db::FieldType::Float: return true;
        default: return false;
    }
}

const char* StateName(const db::DataSet* ds) {
    if (!ds || !ds->active()) return "inactive";
    switch (ds->state()) {
        case db::DataSetState::Edit: return "edit";
        case db::DataSetState::Insert: return "insert";
        default: return "browse";
    }
}

}  // namespace

void RegisterCellText(CellTextHook hook) { Hooks().push_back(std::move(hook)); }

std::string CellText(const db::Field& field, const db::Variant& value, bool checkMark) {
    if (checkMark || field.type() == db::FieldType::Boolean) return !value.isNull() && value.toBool() ? kCheck : "";
    if (value.isNull()) return {};
    std::string text;
    for (const auto& hook : Hooks())
        if (hook(field, value, text)) return text;
    if ((field.type() == db::FieldType::Currency || field.type() == db::FieldType::Float) &&
        !field.displayFormat().empty())
        return db::FormatNumber(value, field.displayFormat());
    if (field.type() == db::FieldType::DateTime) return value.toDateTime().toIso();
    return value.toString();
}

DBGrid::DBGrid(Control* parent, std::string name, ComponentOwner* owner)
    : Control(parent, std::move(name), owner), link_([this](db::DataEvent e, db::Field*) { OnData(e); }) {}

void DBGrid::SetDataSet(db::DataSet* ds) {
    if (ds) ds->setPaging(true);
    link_.SetDataSet(ds);
}

GridColumn& DBGrid::AddColumn(std::string fieldName, BiText title, int width) {
    GridColumn c;
    c.fieldName = std::move(fieldName);
    c.title = std::move(title);
    c.width = width;
    columns_.push_back(std::move(c));
    Invalidate();
    return columns_.back();
}

void DBGrid::ClearColumns() {
    columns_.clear();
    Invalidate();
}

GridColumn* DBGrid::ColumnByField(const std::string& fieldName) {
    for (auto& c : columns_)
        if (db::SameText(c.fieldName, fieldName)) return &c;
    return nullptr;
}

void DBGrid::SetSelectedIndex(int i) { Set(selectedIndex_, i >= 0 && i < int(columns_.size()) ? i : -1); }

GridColumn* DBGrid::SelectedColumn() {
    return selectedIndex_ >= 0 && selectedIndex_ < int(columns_.size()) ? &columns_[selectedIndex_] : nullptr;
}

void DBGrid::Invalidate() {
    ++version_;
    Changed();
}

void DBGrid::OnData(db::DataEvent e) {
    // The record is posted while its cell holds a refused text: the text is refused again, and
    // the post with it, so the value kept before it is never stored.
    if (e == db::DataEvent::UpdateRecord) {
        db::Field* f = Refusing() ? link_.DataSet()->findField(columns_[refusedCol_].fieldName) : nullptr;
        if (!f) return;
        try {
            f->setEditText(refusedText_);
        } catch (db::ValueRefused& x) {
            NameRefusedField(x, columns_[refusedCol_].title);
            RefuseCell(x);  // this event's reply tells the page, which drops what was pressed with it
            throw;
        }
        return;
    }
    // The record posted, cancelled or left: a refused cell text is gone with it.
    if (e == db::DataEvent::DataSetChange || e == db::DataEvent::StateChange)
        if (Form* f = OwnerForm(); f && f->InputRefused(*this)) f->AcceptInput(*this);
    if (e != db::DataEvent::FieldChange) editRefused_ = false;  // the record shown anew
    db::DataSet* ds = link_.DataSet();
    if (ds && ds->active() && ds->state() != db::DataSetState::Insert) lastRow_ = ds->recNo() - 1;
    if (e == db::DataEvent::DataSetChange || e == db::DataEvent::StateChange) ++version_;
    Changed();
}

int DBGrid::RowCount() const {
    const db::DataSet* ds = link_.DataSet();
    if (!ds || !ds->active()) return 0;
    return ds->recordCount() + (ds->state() == db::DataSetState::Insert ? 1 : 0);
}

int DBGrid::CurrentRow() const {
    const db::DataSet* ds = link_.DataSet();
    if (!ds || !ds->active()) return -1;
    if (ds->state() == db::DataSetState::Insert) return std::clamp(lastRow_, 0, ds->recordCount());
    return ds->recNo() - 1;
}

int DBGrid::DataRow(int row) const {
    const db::DataSet* ds = link_.DataSet();
    if (ds->state() != db::DataSetState::Insert) return row;
    int at = CurrentRow();
    return row < at ? row : row == at ? -1 : row - 1;
}

bool DBGrid::Refusing() const {
    const Form* f = OwnerForm();
    return refusedCol_ >= 0 && refusedCol_ < int(columns_.size()) && f && f->InputRefused(*this);
}

void DBGrid::RefuseCell(const std::exception& e) {
    if (Form* form = OwnerForm()) form->RefuseInput(*this, e);
}

bool DBGrid::TakesCorrection(const std::string& type, const json& args) const {
    // The row's cells take typing; posting the row refuses the cell's text again.
    if (args.value("row", -1) != CurrentRow()) return false;
    return type == "select" || type == "click" || type == "setcell";
}

std::string DBGrid::Text(int row, const GridColumn& c) const {
    if (row == CurrentRow() && Refusing() && &c == &columns_[refusedCol_]) return refusedText_;
    const db::DataSet* ds = link_.DataSet();
    const db::Field* f = ds->findField(c.fieldName);
    if (!f) return {};
    db::Variant v = row == CurrentRow() ? f->value() : ds->cell(DataRow(row), *f);
    return c.onGetText ? c.onGetText(*f, v) : CellText(*f, v, c.checkMark);
}

json DBGrid::Rows(int from, int count) const {
    json cells = json::array();
    int end = std::min(RowCount(), from + count);
    for (int r = std::max(0, from); r < end; ++r) {
        json row = json::array();
        for (const auto& c : columns_) row.push_back(c.visible ? Text(r, c) : std::string());
        cells.push_back(std::move(row));
    }
    return {{"version", version_}, {"from", std::max(0, from)}, {"cells", std::move(cells)}};
}

void DBGrid::SelectCell(int row, int col) {
    if (col >= 0 && col < int(columns_.size())) SetSelectedIndex(col);
    db::DataSet* ds = link_.DataSet();
    Changed();
    if (!ds || !ds->active() || row < 0 || row >= RowCount() || row == CurrentRow()) return;
    int target = row;
    if (ds->state() == db::DataSetState::Insert) {
        // Leaving the new row posts it (it stays where it is shown) or drops it (the rows
        // below move up by one).
        int at = CurrentRow();
        bool keeps = ds->modified();
        ds->checkBrowseMode();
        if (!keeps && row > at) --target;
    }
    ds->setRecNo(target + 1);
}

bool DBGrid::CellEditable(int col) const {
    const db::DataSet* ds = link_.DataSet();
    if (!ds || !ds->active() || col < 0 || col >= int(columns_.size()) || readOnly_ || ds->readOnly()) return false;
    if (editRefused_ && !ds->inEditMode()) return false;
    const GridColumn& c = columns_[col];
    const db::Field* f = ds->findField(c.fieldName);
    return f && !c.readOnly && !f->readOnly() && !f->calculated();
}

// The dataset refused to enter edit state: the row takes no typing until it is shown anew, so
// that one attempt tells its refusal once.
void DBGrid::RefuseEdit() {
    db::DataSet* ds = link_.DataSet();
    editRefused_ = ds && ds->active() && !ds->inEditMode();
    Invalidate();  // the browser shows what the data really holds
}

// The first key typed into a cell of a record being browsed.
// Only on the row the grid stands on: the page told its move first, and a move the server held
// (a refused cell) or never saw must not be made, nor post the record, by a key's edit.
void DBGrid::StartEdit(int row, int col) {
    db::DataSet* ds = link_.DataSet();
    if (!ds || !ds->active() || row != CurrentRow()) return;
    if (col >= 0 && col < int(columns_.size())) SetSelectedIndex(col);
    Changed();  // the page learns whether the cell takes typing
    if (ds->inEditMode() || ds->isEmpty() || !CellEditable(col)) return;
    try {
        ds->edit();
    } catch (...) {
        RefuseEdit();
        throw;
    }
}

void DBGrid::SetCell(int row, int col, const std::string& text, bool post) {
    SelectCell(row, col);
    db::DataSet* ds = link_.DataSet();
    if (!ds || !ds->active() || col < 0 || col >= int(columns_.size())) return;
    const GridColumn& c = columns_[col];
    db::Field* f = ds->findField(c.fieldName);
    const bool editable = CellEditable(col);
    // Text for a cell that takes none (its record locked it meanwhile): the cell shows the data.
    if (!editable && f && text != f->editText()) Invalidate();
    try {
        if (editable && (text != f->editText() || (Refusing() && refusedCol_ == col))) {
            if (!ds->inEditMode()) {
                try {
                    ds->edit();
                } catch (...) {
                    RefuseEdit();
                    throw;
                }
            }
            try {
                f->setEditText(text);
            } catch (db::ValueRefused& e) {
                NameRefusedField(e, c.title);
                // The text stays in its cell, and the window's actions wait for a sound one.
                if (ds->active() && ds->inEditMode()) {
                    refusedCol_ = col;
                    refusedText_ = text;
                    RefuseCell(e);
                }
                throw;
            }
            // Only the refused cell's own text ends its refusal: another cell of the row taking
            // a sound value leaves it standing.
            if (Form* form = OwnerForm(); form && col == refusedCol_) form->AcceptInput(*this);
        }
        if (post && ds->inEditMode()) ds->post();
    } catch (...) {
        Invalidate();  // the browser shows what the data really holds
        throw;
    }
}

// The browser shows a move of its cursor at once, and the server's current row again once the
// move's tick comes back, whether the move ran or not.
void DBGrid::TakeTick(const json& args) {
    const auto tick = args.find("tick");
    if (tick == args.end() || !tick->is_number_integer()) return;
    tick_ = tick->get<int64_t>();
    Changed();
}

// A move that did not run (a refused cell holds the row): the browser goes back to the row the
// server stays on.
void DBGrid::NotRun(const std::string& type, const json& args) {
    TakeTick(args);
    Control::NotRun(type, args);
}

bool DBGrid::Dispatch(const std::string& type, const json& args) {
    int row = args.value("row", -1), col = args.value("col", -1);
    TakeTick(args);
    if (type == "select") {
        SelectCell(row, col);
        return true;
    }
    if (type == "click" || type == "dblclick") {
        if (args.contains("row")) SelectCell(row, col);
        if (type == "click") {
            if (args.contains("row")) Fire(OnCellClick);
            return Fire(OnClick);
        }
        return Fire(OnDblClick);
    }
    if (type == "edit") {
        StartEdit(row, col);
        return true;
    }
    if (type == "setcell") {
        SetCell(row, col, TypedText(args.value("text", std::string())), args.value("post", false));
        return true;
    }
    if (type == "cancel") {
        if (db::DataSet* ds = link_.DataSet(); ds && ds->active() && ds->inEditMode()) ds->cancel();
        Changed();
        return true;
    }
    if (type == "rows") {
        if (!link_.Active()) return true;
        int count = std::clamp(args.value("count", 100), 1, kMaxPage);
        if (Session* s = OwnerForm() ? OwnerForm()->GetSession() : nullptr)
            s->Queue({{"cmd", "update"}, {"id", Id()}, {"props", {{"page", Rows(args.value("from", 0), count)}}}});
        return true;
    }
    if (type == "exit") return Fire(OnExit);
    return Control::Dispatch(type, args);
}

void DBGrid::WriteEvents(json& events) const {
    if (OnExit) events.push_back("exit");
}

void DBGrid::WriteProps(json& p) const {
    const db::DataSet* ds = link_.DataSet();
    json cols = json::array();
    for (const auto& c : columns_) {
        const db::Field* f = ds && ds->active() ? ds->findField(c.fieldName) : nullptr;
        bool check = c.checkMark || (f && f->type() == db::FieldType::Boolean);
        TextAlign a = c.alignment                ? *c.alignment
                      : check                    ? TextAlign::Center
                      : f && IsNumber(f->type()) ? TextAlign::Right
                                                 : TextAlign::Left;
        bool editable = f && !c.readOnly && !f->readOnly() && !f->calculated();
        json col = {{"field", c.fieldName},     {"title", c.title.Pick(RightToLeft())},
                    {"width", c.width},         {"visible", c.visible},
                    {"readOnly", !editable},    {"check", check},
                    {"align", TextAlignName(a)}};
        if (!c.color.empty()) col["color"] = c.color;
        if (!c.fontColor.empty()) col["fontColor"] = c.fontColor;
        if (!c.titleColor.empty()) col["titleColor"] = c.titleColor;
        if (!c.titleFontColor.empty()) col["titleFontColor"] = c.titleFontColor;
        cols.push_back(std::move(col));
    }
    p["columns"] = std::move(cols);
    p["rowHeight"] = rowHeight_;
    p["readOnly"] = readOnly_ || !ds || ds->readOnly() || (editRefused_ && !ds->inEditMode());
    p["state"] = StateName(ds);
    p["col"] = selectedIndex_;
    int current = CurrentRow();
    p["row"] = current;
    p["rowCount"] = RowCount();
    p["version"] = version_;
    p["tick"] = tick_;
    p["refusedCol"] = Refusing() ? refusedCol_ : -1;  // the current row's cell drawn as refused
    if (!ds || !ds->active()) return;
    p["window"] = Rows(std::max(0, current - kWindowBefore), kWindowRows);
    if (current >= 0) {
        json edit = json::array();
        const bool refusing = Refusing();
        for (const auto& c : columns_) {
            const db::Field* f = ds->findField(c.fieldName);
            if (refusing && &c == &columns_[refusedCol_]) edit.push_back(refusedText_);
            else edit.push_back(f ? f->editText() : std::string());
        }
        p["editText"] = std::move(edit);
    }
}

}  // namespace web
