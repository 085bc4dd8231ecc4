#include "restaurant/Bill_View.h"

#include "complib/T11_Dates.h"
#include "core/Common_Types.h"
#include "core/Report_Print.h"
#include "core/Top_General.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Totals.h"
#include "restaurant/General_Search.h"
#include "complib/T11_Msg.h"

web::SpeedButton* NewBillButton(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top,
                                int Width) {
    auto* b = new web::SpeedButton(Parent, Name);
    b->SetBounds(Left, Top, Width, 28);
    b->SetCaption(std::move(Caption));
    return b;
}

web::Label* NewBillLabel(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top, int Width) {
    auto* l = new web::Label(Parent, Name);
    l->SetBounds(Left, Top, Width, 24);
    l->SetCaption(std::move(Caption));
    return l;
}

std::string BillAmountText(const db::DataSet& DataSet, const char* Field) {
    const db::Field* f = DataSet.findField(Field);
    return (!f || f->isNull()) ? "0" : f->asCurrency().toString();
}

void ShowCustomerSearch(bool Arabic, web::ModalCallback Callback) {
    const std::string name = Arabic ? "Name_a" : "Name_e";
    ShowGeneralSearch(std::move(Callback), "Select Customers.Cust_id , " + name + " From Customers", "Cust_id", name,
                      "#", BiText("اسم العميل", " Cust Name"), 0, "", name, false);
}

TBillKey BillKeyOf(const web::KeyEvent& k) {
    if (k.Is("F7")) return TBillKey::F7;
    if (k.Is("F10")) return TBillKey::F10;
    if (k.Is("F11")) return TBillKey::F11;
    if (k.Is("F12")) return TBillKey::F12;
    if (k.Is("Delete", true)) return TBillKey::CtrlDelete;
    if (k.Is("z", true) || k.Is("Z", true)) return TBillKey::CtrlZ;
    if (k.Is("x", true) || k.Is("X", true)) return TBillKey::CtrlX;
    return TBillKey::Other;
}

void TypeBillDiscount(TBillForm& Bill, const std::string& Text, web::Form* Form) {
    auto m = db::Money::parse(Text.empty() ? "0" : Text);
    if (!m) MsgAndAbort(Bill.Env().Arabic ? kMsgInvalidDiscount.Arabic : kMsgInvalidDiscount.English, Form);
    if (!Bill.db.inEditMode()) Bill.db.edit();
    Bill.db["Disc"].setAsCurrency(*m);
}

void TypeLineQuantity(TBillForm& Bill, const std::string& Text, web::Form* Form) {
    db::DataSet& l = Bill.db2;
    if (Text.empty() || !l.active() || (l.isEmpty() && !l.inEditMode())) return;
    auto m = db::Money::parse(Text);
    auto amount = [&](const char* f) {
        const db::Field& x = l[f];
        return x.isNull() ? db::Money() : x.asCurrency();
    };
    // A quantity whose line price no amount can hold is no number either.
    try {
        if (m) LinePrice(amount("Rate"), amount("Added_Tax_amount"), *m);
    } catch (const db::MoneyOverflow&) {
        m.reset();
    }
    if (!m) MsgAndAbort(IncorrectNumberMessage(), Form);
    if (!l.inEditMode()) l.edit();
    l["Qty"].setAsCurrency(*m);
}

void ShowBillRecordButtons(const TBillForm& Bill, const TBillRecordButtons& b) {
    const db::DataSet& h = Bill.db;
    const db::DataSet& l = Bill.db2;
    bool editing = h.active() && h.inEditMode();
    b.Save->SetEnabled(editing);
    b.Cancel->SetEnabled(editing);
    b.Add->SetEnabled(!editing);
    b.Delete->SetEnabled(h.active() && !h.isEmpty() && !Bill.Locked());
    bool lineEditing = l.active() && l.inEditMode();
    b.LineSave->SetEnabled(lineEditing);
    b.LineCancel->SetEnabled(lineEditing);
    b.LineDelete->SetEnabled(l.active() && !l.isEmpty());
}

bool PrintBillDocument(TBillForm& Bill, bool Receipt, int ReceiptPrinter, const TRecieptInfo& Texts,
                       const std::string& CashierName, bool Preview) {
    int id = Bill.CurrentId();
    if (id <= 0 || Bill.IsNewBill) return false;
    Bill.Load(id);
    const TBillFormKind& kind = Bill.Kind();
    report::Report rep;
    if (!LoadReport(rep, Receipt ? kind.ReceiptTemplate : kind.Template, Receipt ? ReceiptPrinter : -1)) return false;
    rep.BindDataset("FrDB", std::make_shared<report::DataSetSource>(Bill.db));
    rep.BindDataset("frdb2", std::make_shared<report::DataSetSource>(Bill.db2));
    rep.SetVariable("CasherName", CashierName);
    rep.SetVariable("Header1", Texts.Header1);
    rep.SetVariable("Header2", Texts.Header2);
    rep.SetVariable("Header3", Texts.Header3);
    rep.SetVariable("Footer1", Texts.Footer1);
    rep.SetVariable("Footer2", Texts.Footer2);
    rep.SetVariable("Footer3", Texts.Footer3);
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared, Receipt, Preview, false);
    return true;
}
