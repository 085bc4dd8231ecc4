#pragma once
// A grid over a dataset: one row per record, columns defined by code. The current row is
// the dataset's cursor in both directions (a click moves the dataset, a dataset move selects
// the row). Cells are edited in place through the dataset: the first key typed into a cell
// puts it into edit state (the browser sends `edit`), only the edited field is set, and the
// record is posted on Enter or when the user leaves the row. A cell that cannot be edited (its
// column or field read-only, the record's edit refused) takes no typing. Rows reach the browser in pages as they scroll into view, so tens of
// thousands of rows stay smooth; the page around the current row travels with every update.
#include <deque>
#include <functional>
#include <optional>

#include "platform/web/Control.h"
#include "platform/web/DataLink.h"

namespace web {

struct GridColumn {
    std::string fieldName;
    BiText title;
    int width = 100;
    bool readOnly = false;
    bool visible = true;
    bool checkMark = false;              // true values show a check mark (Boolean fields always do)
    std::optional<TextAlign> alignment;  // default: numbers right, the rest left
    std::string color, fontColor, titleColor, titleFontColor;  // CSS colours; empty = theme
    // Text of a cell; without it the field's type and display format decide.
    std::function<std::string(const db::Field&, const db::Variant&)> onGetText;
};

// A process-wide way for field classes above this layer (integer dates, times) to give the
// text of a stored value: true when it handled the field. Registered at start.
using CellTextHook = std::function<bool(const db::Field&, const db::Variant&, std::string& text)>;
void RegisterCellText(CellTextHook hook);
// The text a grid shows for a value of a field (hooks, then type and display format).
std::string CellText(const db::Field& field, const db::Variant& value, bool checkMark = false);

class DBGrid : public Control {
public:
    DBGrid(Control* parent, std::string name, ComponentOwner* owner = nullptr);
    const char* Kind() const override { return "dbgrid"; }

    // A read-only dataset shown here reads a large result a page at a time (db::DataSet paging).
    void SetDataSet(db::DataSet* ds);
    db::DataSet* DataSet() const { return link_.DataSet(); }

    // Columns keep their address; after changing one of a shown grid, call Invalidate.
    GridColumn& AddColumn(std::string fieldName, BiText title, int width = 100);
    void ClearColumns();
    std::deque<GridColumn>& Columns() { return columns_; }
    GridColumn* ColumnByField(const std::string& fieldName);

    // The current column (index into Columns), -1 when none.
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int i);
    GridColumn* SelectedColumn();
    // Read-only grids never edit in place.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { Set(readOnly_, v); }
    void SetRowHeight(int px) { Set(rowHeight_, px); }
    // Sends every row again (the dataset changed behind the grid's back, or columns changed).
    void Invalidate();

    // The row shown for the dataset's cursor (0-based, the row being inserted included).
    int CurrentRow() const;
    int RowCount() const;

    NotifyEvent OnCellClick;  // a click on a cell (the row is already current)
    NotifyEvent OnExit;       // the focus left the grid

    bool Dispatch(const std::string& type, const json& args) override;
    void NotRun(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;

    // A cell's text the field refused stays in the cell, and holds the window's actions until
    // that cell takes a sound text (see Form::RefuseInput). The row takes typing meanwhile, and
    // posting it refuses the text again.
    bool TakesCorrection(const std::string& type, const json& args) const override;

private:
    void OnData(db::DataEvent e);
    void TakeTick(const json& args);
    void SelectCell(int row, int col);
    void StartEdit(int row, int col);
    // Whether the column's cell of the current record takes typing.
    bool CellEditable(int col) const;
    void RefuseEdit();
    bool Refusing() const;
    void RefuseCell(const std::exception& e);
    void SetCell(int row, int col, const std::string& text, bool post);
    json Rows(int from, int count) const;
    std::string Text(int row, const GridColumn& c) const;
    int DataRow(int row) const;  // -1 for the row being inserted

    DataLink link_;
    std::deque<GridColumn> columns_;
    int selectedIndex_ = 0;
    bool readOnly_ = false;
    int rowHeight_ = 24;
    int64_t version_ = 1;
    int lastRow_ = -1;     // the cursor before an insert began: where the new row shows
    int refusedCol_ = -1;  // the cell of the current row whose text was refused
    bool editRefused_ = false;  // the current record refused edit state (a right): no typing
    std::string refusedText_;
    int64_t tick_ = 0;  // the browser's last cursor move seen here, applied or not
};

}  // namespace web
