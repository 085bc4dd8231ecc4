#pragma once
// TRestInvoiceCash: the bill of a walk-in customer (a Bill row with Table_id 0), not tied to a
// table of the floor plan. It is the table bill form with the walk-in kind: the same layout,
// keys, lines, totals, delete rules, prints and payment; the bills list opens it.
#include "restaurant/Bill_Info.h"
#include "restaurant/Rest_Invoice.h"

class TRestInvoiceCash : public TRestInvoice {
public:
    TRestInvoiceCash();

    // The bill the form shows, as stored after its latest save (the opener's copy at first).
    TBill BillCopy;

    // Binds the form to Bill (Bill_id 0 or below: a new walk-in bill).
    void SetCashBill(const TBill& Bill);

protected:
    void LoadDocument() override;
    void Committed() override;
    // A further walk-in bill: the form follows it from now on.
    void NewDocument() override;
};

// The bills list's opener: the Open right, then the session's form bound to Bill.
void ShowRestInvoiceCash(const TBill& Bill);
