#pragma once
// TRestInvoice: the bill of one restaurant table. The floor plan opens it for a table; the
// shared bill window (TBillWindow) lays it out and runs it; this form adds the order notes,
// the table's title and the tile it keeps current. The walk-in bill form (Rest_Invoice_Cash)
// is this form with the walk-in kind.
#include "restaurant/Bill_View.h"

namespace web {
class ComboBox;
}

class TRestInvoice : public TBillWindow {
public:
    TRestInvoice();

    // The form's own names of the shared controls.
    web::Panel*& TableName = Title;
    web::Label*& xBill_id = IdText;
    web::Label*& UniDBEdit2 = DateText;  // date
    web::SpeedButton*& btn_add_db = AddButton;
    web::SpeedButton*& btn_Add_db2 = LineAddButton;
    web::SpeedButton*& x11dbSpeedButton6 = CloseButton;
    web::ComboBox* dlBillNotes;  // order notes (list 4)

    // Binds the form to a table (its bill, or a new one in memory for a free table, is loaded
    // by FxBeforeOpen).
    void SetTable(int UnitId);

protected:
    // The walk-in bill: this layout and behaviour with its own kind.
    explicit TRestInvoice(const TBillWindowKind& Kind);
    void LoadDocument() override;
    void ShowExtras(bool Has) override;
    // After every committed change: the table's tile shows the bill as stored.
    void Committed() override;
    // Fills the order notes list (list 4).
    void FillNotes();

private:
    int unitId_ = 0;
};

// The floor plan's opener: the Open right, then the session's form bound to the table.
void ShowRestInvoice(int UnitId);
