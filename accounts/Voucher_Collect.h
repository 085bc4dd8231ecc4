#pragma once
// The collecting voucher (TVoucherCollect, money received for a bill or an order) and its twin
// the outlay voucher (TVoucherOutlay, money paid back): one form class, told apart by a table
// of differences (TVoucherKind). Each opening makes a new form, freed when it closes.
//
// Saving runs the checks, the cash validation, the reversal of what an edited voucher posted
// before, the write of the row, the new postings and the update of the bill or order in one
// transaction under the numbering lock: on any failure nothing is written.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "complib/MsgTables.h"
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Info.h"

struct TVoucherKind {
    int VoucherType;          // 0 collecting, 1 outlay
    bool MoneyIn;             // the amount comes into the user's box
    const char* ScreenKey;    // for the "Open" right
    const char* FormName;
    web::BiText Caption;
    const char* AmountField;  // "Credits" or "Debits"
    const char* AmountEdit;   // "xCredits" or "xDebits"
    bool HasCards;            // card fields and the card check
    bool LinksVoucher;        // a new voucher's number is written into its bill or order
    const char* Report;       // template name
    std::span<const MsgDef> Messages;
};

extern const TVoucherKind kCollectVoucher;
extern const TVoucherKind kOutlayVoucher;

class TVoucherForm : public web::Form, public TFormComponents {
public:
    explicit TVoucherForm(const TVoucherKind& Kind);
    ~TVoucherForm() override;

    const TVoucherKind& Kind;
    enum class TMode { Bill, Order };

    // Caption, labels and edits (the edits' hints name their fields).
    web::Panel* DataPanel;
    web::Label *lblBill_id, *lblOrder_id, *lblCustomer, *lblVoucher_id, *lblDate, *lblTime, *lblAmount, *lblRemarks,
        *lblPayMethod, *xlblCheck_ID, *xlblCheck_Date, *xlblCheck_Bank, *lblBalance, *lblDues;
    web::Edit *xBill_id, *xOrder_id, *xCustomerNameA, *xVoucher_id, *xVoucher_date, *zVoucherTime, *xAmount,
        *xRemarks, *xCheck_id, *xCheck_date, *xCheck_bank, *xCustBalance, *xBill_dues;
    web::Button *btn_Voucher_date, *btn_Check_date;
    web::ComboBox *xPayMethod, *cmdb_Cardtype;
    web::Label* xDeletedStatus;
    web::Label* xAmountInWord;
    web::SpeedButton *btnSave_db, *btnCancel_db, *btnPrint_db, *btnClose;

    std::unique_ptr<Tx60ADODataSet> db;
    Tx60MsgHolder Fx;

    // State of the opening.
    TMode Mode = TMode::Bill;
    TBill Bill;             // bill mode: the form's own copy of the caller's bill
    int TableId = -1;       // bill mode: the table whose tile shows the bill
    int OrderId = 0, CustId = 0;
    int VoucherId = -1;     // <= 0: a new voucher; -1 after a new voucher was abandoned
    bool IsNew = true;

    void SetBill(const TBill& Bill, int VoucherId);
    void SetOrder(int OrderId, int CustId, int VoucherId);
    // Opens the voucher of the form (a new one in insert state with its defaults).
    void InitVoucherForm();
    void OpenVoucher();
    // Saves the record being edited as one whole unit of work; then shows the saved voucher.
    void Save();
    void CancelEdit();
    void Print();

private:
    void BuildControls();
    void BindEdit(web::Edit* Edit, const char* Field);
    // The combo's items stand for Keys; choosing one writes its key into Field.
    void BindCombo(web::ComboBox* Combo, const std::vector<int>& Keys, const char* Field);
    void ShowRecord();
    void ShowPayMethodFields();
    void PickDate(const char* Field);
    void KeyDown(web::KeyEvent& Key);
    void NewRecord();
    void BeforePost();
    void AfterPost();
    void CalcFields();
    std::string Msg(int Item) const;
    db::Money Amount(bool Stored) const;
    void RefreshBillTile();

    std::vector<int> payKeys_, cardKeys_;
    bool showing_ = false;  // controls are being filled from the record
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
