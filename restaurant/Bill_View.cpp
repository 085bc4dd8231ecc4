#include "restaurant/Bill_View.h"

#include "complib/T11_Dates.h"
#include "core/Common_Types.h"
#include "core/Report_Print.h"
#include "core/Top_General.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Totals.h"
#include "restaurant/General_Search.h"
#include "restaurant/Select_Item.h"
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

TBillTop NewBillTop(web::Form* Form, const char* TitleName, web::BiText BannerCaption, const char* AddName,
                    const char* CloseName) {
    TBillTop t;
    t.Title = new web::Panel(Form, TitleName);
    t.Title->SetAlign(web::Align::Top);
    t.Title->SetHeight(32);
    t.Banner = new web::Panel(Form, "pBllClosed");
    t.Banner->SetAlign(web::Align::Top);
    t.Banner->SetHeight(28);
    t.Banner->SetCaption(std::move(BannerCaption));
    t.Banner->SetVisible(false);

    auto* bar = new web::Panel(Form, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    t.Add = NewBillButton(bar, AddName, web::BiText("Add", "إضافة"), 4, 4, 70);
    t.Save = NewBillButton(bar, "btn_save_db", web::BiText("Save [F12]", "حفظ [F12]"), 78, 4, 100);
    t.Cancel = NewBillButton(bar, "btnCancel_db", web::BiText("Cancel [Ctrl+Z]", "إلغاء [Ctrl+Z]"), 182, 4, 135);
    t.Delete = NewBillButton(bar, "btn_del_db", web::BiText("Delete ", "حذف"), 321, 4, 75);
    t.Pay = NewBillButton(bar, "btnPay", web::BiText("Payment[F11]", "تسديد [F11]"), 400, 4, 130);
    t.Print = NewBillButton(bar, "btnPrint_db", web::BiText("Print[F10]", "طباعة[F10]"), 534, 4, 105);
    t.Refresh = NewBillButton(bar, "btnRefresh", web::BiText("Refresh", "تحديث"), 643, 4, 85);
    t.Close = NewBillButton(bar, CloseName, web::BiText("Close", "خروج"), 732, 4, 70);
    t.Preview = new web::CheckBox(bar, "cbPrintPreview");
    t.Preview->SetCaption(web::BiText("Preview before print", "معاينة قبل الطباعة"));
    t.Preview->SetVisible(false);
    return t;
}

TBillLines NewBillLines(web::Form* Form, const char* AddName, int GridHeight) {
    TBillLines l;
    l.Panel = new web::Panel(Form, "pDetails");
    l.Panel->SetAlign(web::Align::Client);
    l.Add = NewBillButton(l.Panel, AddName, web::BiText("Add [F7]", "إضافة [F7]"), 4, 4, 96);
    l.Save = NewBillButton(l.Panel, "btnSave_db2", web::BiText("Save [F12]", "حفظ [F12]"), 108, 4, 100);
    l.Cancel = NewBillButton(l.Panel, "btnCancel_db2", web::BiText("Cancel [Ctrl+Z]", "إلغاء [Ctrl+Z]"), 212, 4, 135);
    l.Delete = NewBillButton(l.Panel, "btnDel_db2", web::BiText("Delete [Ctrl+Del]", "حذف [Ctrl+Del]"), 351, 4, 155);
    NewBillLabel(l.Panel, "lQty", web::BiText("Qty", "الكمية"), 516, 6, 50);
    l.Qty = new web::Edit(l.Panel, "xQty");
    l.Qty->SetBounds(566, 4, 80, 26);
    l.Qty->SetCharFilter("0123456789.");
    l.Grid = new web::DBGrid(l.Panel, "G");
    l.Grid->SetBounds(4, 40, 860, GridHeight);
    l.Grid->SetReadOnly(true);  // quantities are typed in xQty, so every line save is whole
    l.Grid->AddColumn("Item_id", web::BiText("Item #", "رقم الصنف"), 80);
    l.Grid->AddColumn("ItemNameA", web::BiText("Item name", "اسم الصنف"), 330);  // the Arabic name in both languages
    l.Grid->AddColumn("Qty", web::BiText("Qty", "الكمية"), 100);
    l.Grid->AddColumn("Rate", web::BiText("Price", "السعر"), 120);
    l.Grid->AddColumn("Price", web::BiText("Total Price", "الاجمالي"), 140);
    return l;
}

void PickBillItem(TBillForm& Bill, const TBillGuard& Guard, web::Edit* Qty) {
    ShowSelectItem([&Bill, Guard, Qty](web::Form& sender, int result) {
        auto& picker = static_cast<TUniFormSelectItem&>(sender);
        if (result == web::mrOk && picker.ResultItemId != 0)
            Guard([&] {
                Bill.ChooseItem(picker.ResultItemId, picker.ResultPrice);
                Qty->SetFocus();
            });
    });
}

void BindBillActionButtons(TBillForm& Bill, const TBillActionButtons& b, const TBillGuard& Guard) {
    auto on = [&Guard](web::SpeedButton* btn, std::function<void()> f) {
        btn->OnClick = [Guard, f](web::Control&) { Guard(f); };
    };
    on(b.LineAdd, [&Bill] { Bill.HandleKey(TBillKey::F7); });
    on(b.LineSave, [&Bill] { Bill.SaveLine(); });
    on(b.LineCancel, [&Bill] { Bill.CancelEdits(); });
    on(b.LineDelete, [&Bill] { Bill.DeleteLine(); });
    on(b.Pay, [&Bill] { Bill.HandleKey(TBillKey::F11); });
    on(b.Print, [&Bill] { Bill.HandleKey(TBillKey::F10); });
    on(b.Refresh, [&Bill] { Bill.Reload(); });
}

TBillAmounts NewBillAmounts(web::Panel* Master, int DiscTop, int CreditsTop, int NetLeft, int NetWidth) {
    TBillAmounts a;
    NewBillLabel(Master, "lDisc", web::BiText("Discount", "الخصم"), 8, DiscTop, 80);
    a.Disc = new web::Edit(Master, "xDisc");
    a.Disc->SetBounds(90, DiscTop, 90, 26);
    a.Disc->SetCharFilter("0123456789.");
    NewBillLabel(Master, "lTax", web::BiText("Tax :", "الضريبة :"), 190, DiscTop, 60);
    a.Tax = NewBillLabel(Master, "xAdded_Tax_amount", "", 252, DiscTop, 90);
    NewBillLabel(Master, "lTaxPerc", web::BiText("Tax % :", "نسبة الضريبة :"), 350, DiscTop, 90);
    a.TaxPerc = NewBillLabel(Master, "xAdded_Tax_Perc", "", 442, DiscTop, 60);
    NewBillLabel(Master, "lCredits", web::BiText("Credits", "المسدد"), 8, CreditsTop, 80);
    a.Credits = NewBillLabel(Master, "xCredits", "", 90, CreditsTop, 90);
    NewBillLabel(Master, "lRemainder", web::BiText("Remainder", "الباقى"), 190, CreditsTop, 80);
    a.Remainder = NewBillLabel(Master, "xRemainder", "", 272, CreditsTop, 90);
    NewBillLabel(Master, "lNet", web::BiText("Net Cost ", "صافي الفاتورة"), NetLeft, 8, 120);
    a.Total = new web::Panel(Master, "pTotalPrice");
    a.Total->SetBounds(NetLeft, 36, NetWidth, 60);
    return a;
}

void ShowBillAmounts(const TBillAmounts& a, const db::DataSet& h, bool has) {
    a.Disc->SetText(has ? BillAmountText(h, "Disc") : "");
    a.Tax->SetCaption(has ? BillAmountText(h, "Added_Tax_amount") : "");
    a.TaxPerc->SetCaption(has ? BillAmountText(h, "Added_Tax_Perc") : "");
    a.Total->SetCaption(has ? BillAmountText(h, "Total_cost") : "");
    a.Credits->SetCaption(has ? BillAmountText(h, "Credits") : "");
    a.Remainder->SetCaption(has ? BillAmountText(h, "Remainder") : "");
}

db::Money BillAmount(const db::DataSet& DataSet, const char* Field) {
    const db::Field* f = DataSet.findField(Field);
    return (!f || f->isNull()) ? db::Money() : f->asCurrency();
}

std::string BillAmountText(const db::DataSet& DataSet, const char* Field) {
    const db::Field* f = DataSet.findField(Field);
    return (!f || f->isNull()) ? "0" : f->asCurrency().toString();
}

void ShowCustomerSearch(bool Arabic, web::ModalCallback Callback) {
    const std::string name = Arabic ? "Name_a" : "Name_e";
    ShowGeneralSearch(std::move(Callback), "Select Customers.Cust_id , " + name + " From Customers", "Cust_id", name,
                      "#", Arabic ? "اسم العميل" : " Cust Name", 0, "", name, false);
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
