#pragma once
// The collecting voucher (TVoucherCollect, money received for a bill or an order) and its twin
// the outlay voucher (TVoucherOutlay, money paid back): one form class, told apart by a table
// of differences (TVoucherKind), on the window every voucher shares (TVoucherWindow). Each
// opening makes a new form, freed when it closes. A new voucher (a payment) needs the "Add"
// right of the kind's screen, a change of a stored one "Edit".
//
// Saving runs the checks, the cash validation, the reversal of what an edited voucher posted
// before, the write of the row, the new postings and the update of the bill or order in one
// transaction under the numbering lock: on any failure nothing is written.
#include <vector>

#include "accounts/Voucher_Controls.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Info.h"

struct TVoucherKind {
    TVoucherWindowKind Window;
    bool HasCards;      // card fields and the card check
    bool LinksVoucher;  // a new voucher's number is written into its bill or order
};

extern const TVoucherKind kCollectVoucher;
extern const TVoucherKind kOutlayVoucher;

class TVoucherForm : public TVoucherWindow {
public:
    explicit TVoucherForm(const TVoucherKind& Kind);

    const TVoucherKind& Kind;
    enum class TMode { Bill, Order };

    // Labels and edits (the edits' hints name their fields).
    web::Label *lblBill_id, *lblOrder_id, *lblCustomer, *lblTime, *lblPayMethod, *xlblCheck_ID, *xlblCheck_Date,
        *xlblCheck_Bank, *lblBalance, *lblDues;
    web::Edit *xBill_id, *xOrder_id, *xCustomerNameA, *zVoucherTime, *xCheck_id, *xCheck_date, *xCheck_bank,
        *xCustBalance, *xBill_dues;
    web::Button* btn_Check_date;
    web::ComboBox *xPayMethod, *cmdb_Cardtype;

    // State of the opening.
    TMode Mode = TMode::Bill;
    TBill Bill;        // bill mode: the form's own copy of the caller's bill
    int TableId = -1;  // bill mode: the table whose tile shows the bill
    int OrderId = 0, CustId = 0;

    void SetBill(const TBill& Bill, int VoucherId);
    void SetOrder(int OrderId, int CustId, int VoucherId);
    // Fills the pay-method and card lists and opens the voucher of the form.
    void InitVoucherForm();

protected:
    void ShowRecord() override;
    void BeforeOpen() override;
    void NewRecordDefaults(db::DataSet& DataSet) override;
    void BeforePostKind(db::DataSet& DataSet, bool Inserting) override;
    void AfterPost() override;
    void CalcKindFields(db::DataSet& DataSet) override;
    void Saved() override;
    void CloseWindow() override { SetModalResult(web::mrCancel); }

private:
    void BuildControls();
    void SetMode(TMode Mode, int VoucherId);
    // The combo's items stand for Keys; choosing one writes its key into Field.
    void BindCombo(web::ComboBox* Combo, const std::vector<int>& Keys, const char* Field);
    void ShowPayMethodFields();
    void RefreshBillTile();

    std::vector<int> payKeys_, cardKeys_;
};

class TVoucherCollect : public TVoucherForm {
public:
    TVoucherCollect() : TVoucherForm(kCollectVoucher) {}
};

class TVoucherOutlay : public TVoucherForm {
public:
    TVoucherOutlay() : TVoucherForm(kOutlayVoucher) {}
};

// Fills core's voucher openers (ShowCollectForBill, ShowOutlayForBill, ShowCollectForOrder,
// ShowOutlayForOrder, core/Voucher_Openers.h) and its customer-ledger hook.
void RegisterVoucherForms();
