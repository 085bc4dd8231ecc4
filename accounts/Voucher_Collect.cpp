/*
 * Implements the collect and outlay voucher forms as one class configured by a TVoucherKind, plus
 * the openers that core calls to show them for a bill or an order. An opener checks the Open
 * right, creates a fresh form, binds it with SetBill or SetOrder, and then InitVoucherForm loads
 * the pay-method and card lists and opens the voucher row. TVoucherWindow drives the dataset
 * hooks: NewRecordDefaults proposes the amount, BeforePostKind validates the pay method and
 * reverses what an edited voucher posted before, and AfterPost posts the new amount and
 * recalculates the bill or order. Saved then reloads the bill and refreshes its floor-plan tile.
 */
#include "accounts/Voucher_Collect.h"

#include <exception>
#include <functional>

#include "accounts/GlobalLedgerModule.h"
#include "accounts/Voucher_Controls.h"
#include "complib/Control_Builders.h"
#include "complib/T11_Dates.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Abort.h"
#include "platform/web/Session.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Master_Layout.h"
#include "restaurant/Table_State.h"

namespace {

using db::Money;

// Msg(n) reads these items by number through the form's Fx holder: 1 marks a deleted record, 2
// refuses an amount, 3 and 4 refuse cheque and card data, and 5 to 8 recaption the cheque and card
// rows.
constexpr MsgDef kCollectMessages[] = {
    {1, "هذا  السجل ملغي.", "This record is deleted."},
    {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
    {3, "من فضلك أدخل كل بيانات الشيك بصورة صحيحة.", "Please, enter all cheque information correctly."},
    {4, "من فضلك أدخل كل بيانات كارت الإئتمان بصورة صحيحة.", "Please,, enter all card information correctly."},
    {5, "رقم البطاقة:", "Card no.:"},
    {6, "رقم الشيك:", "Cheque no.:"},
    {7, "نوع البطاقة:", "Card Type:"},
    {8, "اسم البنك:", "Cheque bank:"},
};
// The outlay table has no items 4, 5 and 7 because outlays never run the card check or show card
// captions; the items it keeps use the same numbers as the collect table, so shared code asks for
// them by number.
constexpr MsgDef kOutlayMessages[] = {
    {1, "هذا السجل ملغي.", "This record is deleted."},
    {2, "المبلغ المسدد غير صحيح.", "Incorrect amount of money."},
    {3, "من فضلك أدخل كل بيانات الشيك بصورة صحيحة.", "Please, enter all cheqe information correctly."},
    {6, "رقم الشيك:", "Cheque no.:"},
    {8, "اسم البنك:", "Cheque bank:"},
};
// Evaluated during static initialisation; the outlay table is registered only if the collect
// table's registration returns true.
const bool kRegistered =
    RegisterMsgTable("TVoucherCollect.Fx", kCollectMessages) && RegisterMsgTable("TVoucherOutlay.Fx", kOutlayMessages);

std::string Num(long long n) { return std::to_string(n); }

// Uses the floor-plan services' own database accessor when one is installed; otherwise it builds a
// TTableDb from the voucher session's connection and user id, leaving its last two members
// default.
TTableDb SessionTableDb() {
    if (FloorPlanServices().Db) return FloorPlanServices().Db();
    TUniMainModule& m = VoucherSession();
    return TTableDb{&m.Conn, m.UserInfo.User_id, {}, {}};
}

// The session's floor plan, when the main form hosts one.
TMasterLayout* FindFloorPlan(const web::Control& c) {
    // Depth-first search: each child is tested before its own children, and the first
    // TMasterLayout found at any depth is returned.
    for (web::Control* child : c.Children()) {
        if (auto* plan = dynamic_cast<TMasterLayout*>(child)) return plan;
        if (TMasterLayout* plan = FindFloorPlan(*child)) return plan;
    }
    return nullptr;
}

}  // namespace

// Collecting takes money in, allows card payments, and writes a new voucher's number back into its
// bill or order.
const TVoucherKind kCollectVoucher{.Window = {.VoucherType = 0,
                                              .MoneyIn = true,
                                              .ScreenKey = "Voucher_Collect",
                                              .FormName = "VoucherCollect",
                                              .Caption = {"Credits advise", "سند قبض"},
                                              .DateMessage = 0,
                                              .Report = "Rep401",
                                              .Messages = kCollectMessages},
                                   .HasCards = true,
                                   .LinksVoucher = true};
// An outlay pays money out, offers no card method, and does not link its bill or order to the
// voucher.
const TVoucherKind kOutlayVoucher{.Window = {.VoucherType = 1,
                                             .MoneyIn = false,
                                             .ScreenKey = "Voucher_Outlay",
                                             .FormName = "VoucherOutlay",
                                             .Caption = {"Debits advise", "سند صرف"},
                                             .DateMessage = 0,
                                             .Report = "Rep402",
                                             .Messages = kOutlayMessages},
                                  .HasCards = false,
                                  .LinksVoucher = false};

// The calculated fields are added before the dataset is opened; CalcKindFields fills them for
// every row.
TVoucherForm::TVoucherForm(const TVoucherKind& K)
    : TVoucherWindow(K.Window, {.Width = 620, .Height = 380, .PanelHeight = 300}), Kind(K) {
    (void)kRegistered;
    db->addCalculatedField("CustomerNameA", db::FieldType::String, 100);
    db->addCalculatedField("CustomerNameE", db::FieldType::String, 100);
    db->addCalculatedField("Bill_dues", db::FieldType::String, 100);
    db->addCalculatedField("CustBalance", db::FieldType::String, 50);
    BuildControls();
}

// Lays out fixed pixel rows (Top 10, 42, 74 and so on down to 266). Bill number and order number
// share one spot, and SetMode shows only one of them. The card-type combo sits exactly over the
// cheque-bank edit (130, 202, 160 wide), and ShowPayMethodFields shows one or the other.
void TVoucherForm::BuildControls() {
    web::Panel* p = DataPanel;
    xBill_id = NewVoucherRow(p, lblBill_id, "lblBill_id", {"Bill no. :", "رقم الفاتورة:"}, "xBill_id", 10, 10, 120);
    xOrder_id = NewVoucherRow(p, lblOrder_id, "lblOrder_id", {"Order no. :", "رقم الطلب:"}, "xOrder_id", 10, 10, 120);
    AddVoucherIdRow(310, 10);
    xCustomerNameA =
        NewVoucherRow(p, lblCustomer, "lblCustomer", {"Customer :", "اسم العميل :"}, "xCustomerNameA", 10, 42, 420);
    AddDateRow(74);
    zVoucherTime = NewVoucherRow(p, lblTime, "lblTime", {"Time :", "الوقت :"}, "zVoucherTime", 310, 74, 120);
    zVoucherTime->SetEnabled(false);
    AddAmountRow(106, "المبلغ المسدد :");
    xAmountInWord = NewLabelAt(p, "xAmountInWord", "", {260, 106, 120, 22});
    xAmountInWord->SetWidth(340);
    lblPayMethod = NewLabelAt(p, "lblPayMethod", {"Pay method :", "طريقة السداد :"}, {10, 138, 120, 22});
    xPayMethod = new web::ComboBox(p, "xPayMethod");
    xPayMethod->SetBounds(130, 138, 160, 24);
    xCheck_id =
        NewVoucherRow(p, xlblCheck_ID, "xlblCheck_ID", {"Cheque no.:", "رقم الشيك:"}, "xCheck_id", 10, 170, 160);
    xCheck_id->SetMaxLength(20);
    xCheck_date = NewVoucherRow(p, xlblCheck_Date, "xlblCheck_Date", {"Maturity date :", "تاريخ الإستحقاق :"},
                                "xCheck_date", 310, 170, 120);
    btn_Check_date = NewVoucherDateButton(p, "btn_Check_date", "Check_date", 554, 170);
    xCheck_bank =
        NewVoucherRow(p, xlblCheck_Bank, "xlblCheck_Bank", {"Cheque bank:", "اسم البنك:"}, "xCheck_bank", 10, 202, 160);
    xCheck_bank->SetMaxLength(50);
    cmdb_Cardtype = new web::ComboBox(p, "cmdb_Cardtype");
    cmdb_Cardtype->SetBounds(130, 202, 160, 24);
    AddRemarksRow(234, 420);
    xCustBalance = NewVoucherRow(p, lblBalance, "lblBalance", {"Balance :", "الرصيد :"}, "xCustBalance", 10, 266, 160);
    xBill_dues = NewVoucherRow(p, lblDues, "lblDues", {"Dues :", "المستحق :"}, "xBill_dues", 310, 266, 120);
    for (web::Control* c : std::initializer_list<web::Control*>{lblBalance, xCustBalance, lblDues, xBill_dues})
        c->SetVisible(false);
    // FinishLayout binds the base rows (number, date, amount, remarks) and places the
    // deleted-status label at Top 345.
    FinishLayout(345);

    BindEdit(xBill_id, "Bill_id");
    BindEdit(xOrder_id, "Order_id");
    BindEdit(xCustomerNameA, "CustomerNameA");
    BindEdit(xCheck_id, "Check_id");
    BindEdit(xCheck_date, "Check_date");
    BindEdit(xCheck_bank, "Check_bank");
    BindEdit(xCustBalance, "CustBalance");
    BindEdit(xBill_dues, "Bill_dues");
    // BindVoucherEdit's change handler returns early for read-only edits, so these looked-up or
    // calculated values never write back.
    for (web::Edit* e : {xBill_id, xOrder_id, xCustomerNameA, xCustBalance, xBill_dues}) e->SetReadOnly(true);

    BindCombo(xPayMethod, payKeys_, "Pay_method");
    BindCombo(cmdb_Cardtype, cardKeys_, "Card_type");
    btn_Check_date->OnClick = [this](web::Control&) { PickDate("Check_date"); };
}

// Keys is captured by reference: payKeys_ and cardKeys_ are members refilled in place by
// InitVoucherForm, keeping combo item i aligned with Keys[i]. A change made while ShowRecord runs
// (showing_), or with no valid selection, is ignored. Otherwise the dataset enters edit, the key
// is written, and the cheque and card fields are re-shown.
void TVoucherForm::BindCombo(web::ComboBox* Combo, const std::vector<int>& Keys, const char* Field) {
    Combo->OnChange = [this, Combo, &Keys, Field](web::Control&) {
        const int i = Combo->ItemIndex();
        if (showing_ || i < 0 || i >= static_cast<int>(Keys.size())) return;
        db->edit();
        (*db)[Field].setValue(Keys[static_cast<std::size_t>(i)]);
        ShowPayMethodFields();
    };
}

void TVoucherForm::SetBill(const TBill& B, int Voucher) {
    Bill.Clone(B);
    // TableId is taken from the bill here, once; RefreshBillTile uses it, and a value of 0 or less
    // makes that refresh do nothing.
    TableId = Bill.Table_id;
    SetMode(TMode::Bill, Voucher);
}

void TVoucherForm::SetOrder(int Order, int Cust, int Voucher) {
    OrderId = Order;
    CustId = Cust;
    SetMode(TMode::Order, Voucher);
}

// A voucher id of 0 or less marks a new voucher, and OpenVoucher then inserts a row after opening.
// For example, SetOrder(17, 4, 0) opens order 17 for a new payment, while SetOrder(17, 4, 9) loads
// voucher 9 of this kind.
void TVoucherForm::SetMode(TMode M, int Voucher) {
    Mode = M;
    VoucherId = Voucher;
    IsNew = Voucher <= 0;
    // The number of the bill or of the order, not both.
    for (web::Control* c : std::initializer_list<web::Control*>{lblBill_id, xBill_id}) c->SetVisible(M == TMode::Bill);
    for (web::Control* c : std::initializer_list<web::Control*>{lblOrder_id, xOrder_id})
        c->SetVisible(M == TMode::Order);
}

// Must run after SetBill or SetOrder, because OpenVoucher reads Mode, VoucherId and IsNew. With no
// connection it returns without opening anything. EAbort passes through to the opener, which frees
// the form; any other error is only shown.
void TVoucherForm::InitVoucherForm() {
    try {
        const bool arabic = IsRightToLeft();
        payKeys_.clear();
        std::vector<web::BiText> items;
        db::Connection* c = VoucherSession().Conn.Connection();
        if (!c) return;
        for (const db::Row& r :
             c->query("Select Pay_method, Name_a, Name_e From PayMethods Order By Pay_method").rows) {
            if (!Kind.HasCards && r[0].toInt() == 2) continue;  // outlays are paid in cash or by cheque
            payKeys_.push_back(r[0].toInt());
            // BiText takes English first (Name_e, column 2), then Arabic (Name_a, column 1), the
            // same order as the captions built elsewhere.
            items.push_back(web::BiText{r[2].toString(), r[1].toString()});
        }
        xPayMethod->SetItems(items);
        cardKeys_.clear();
        items.clear();
        // Without cards the list stays empty, so the card combo has no items and ShowRecord leaves
        // it at index -1.
        if (Kind.HasCards)
            for (const db::Row& r :
                 c->query("Select Item_Id, Name_a, Name_e From Lists Where List_Id=5 Order By Item_Id").rows) {
                cardKeys_.push_back(r[0].toInt());
                items.push_back(web::BiText{r[2].toString(), r[1].toString()});
            }
        cmdb_Cardtype->SetItems(items);
        (void)arabic;
        OpenVoucher();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
}

// OpenVoucher calls this before reopening the dataset, so the bill's costs and its Dues, which
// NewRecordDefaults and CalcKindFields read, are current.
void TVoucherForm::BeforeOpen() {
    if (Mode == TMode::Bill) Bill.RecalcBillCosts(SessionTableDb());
}

// Called from NewRecord after the base defaults. Bill mode takes the dues from the form's bill and
// maps a negative customer id to 0. Order mode reads Orders.Dues, turning unparsable text into
// zero and rounding to 4 decimals.
void TVoucherForm::NewRecordDefaults(db::DataSet& d) {
    Money dues;
    if (Mode == TMode::Bill) {
        d["Cust_id"].setValue(Bill.Customer_ID < 0 ? 0 : Bill.Customer_ID);
        d["Bill_id"].setValue(Bill.Bill_id);
        dues = Bill.Dues;
    } else {
        d["Cust_id"].setValue(CustId);
        d["Order_id"].setValue(OrderId);
        const std::string v = DbLookup("Orders", "Dues", "Order_id=" + Num(OrderId)).toString();
        dues = Money::parse(v).value_or(Money()).rounded(4);
    }
    // Collecting proposes the dues, outlay what the customer overpaid; never a negative amount.
    Money proposed = WindowKind.MoneyIn ? dues : -dues;
    // For example, dues of 150 propose 150 for a collection and 0 for an outlay; dues of -40
    // (overpaid) propose 0 and 40.
    if (proposed < Money()) proposed = Money();
    d[WindowKind.AmountField()].setValue(proposed);
}

// Runs inside BeforePost, after the common checks; a null method is treated as 0. Method 1 needs a
// non-blank cheque number and bank and a valid maturity date. Method 2 with cards needs a card
// type other than 0 and a non-blank number, which is kept in Check_id. Any other method, or method
// 2 without cards, is refused with item 2.
void TVoucherForm::BeforePostKind(db::DataSet& d, bool inserting) {
    if (d["Pay_method"].isNull()) d["Pay_method"].setValue(0);
    const int method = d["Pay_method"].asInteger();
    if (method == 1 && (d["Check_id"].asString().find_first_not_of(' ') == std::string::npos ||
                        !IsValidDateInt(d["Check_date"].asInteger()) ||
                        d["Check_bank"].asString().find_first_not_of(' ') == std::string::npos))
        MsgAndAbort(Msg(3), this);
    if (method == 2 && Kind.HasCards &&
        (d["Card_type"].asInteger() == 0 || d["Check_id"].asString().find_first_not_of(' ') == std::string::npos))
        MsgAndAbort(Msg(4), this);
    if (method != 0 && method != 1 && !(method == 2 && Kind.HasCards)) MsgAndAbort(Msg(2), this);

    // Only method 0 is posted to the cash ledger. So the cash check gets the new date and amount
    // only when the new method is 0, and the stored ones only when the stored method was 0; any
    // other side passes date 0 and a zero amount. For example, changing a cash voucher of 100 to a
    // cheque checks a new 0 against an old 100.
    const int newDate = method == 0 ? d["Voucher_date"].asInteger() : 0;
    const Money newAmount = method == 0 ? Amount(false) : Money();
    const bool wasCash = !inserting && d["Pay_method"].oldValue().toInt() == 0;
    const int oldDate = wasCash ? d["Voucher_date"].oldValue().toInt() : 0;
    const Money oldAmount = wasCash ? Amount(true) : Money();
    ValidateCashLedger(d["User_id"].asInteger(), newDate, oldDate, newAmount, oldAmount, WindowKind.VoucherType, true);

    if (!inserting) {
        // Undo what the voucher posted when it was last saved, at its stored date and amount.
        const int custId = d["Cust_id"].oldValue().toInt();
        const int date = d["Voucher_date"].oldValue().toInt();
        const Money old = Amount(true);
        // A collection reverses the credit slot (fourth argument) and an outlay the debit slot
        // (third), the same slots AfterPost fills with the new amount.
        const bool ok = WindowKind.MoneyIn ? UpdateCustLedger(custId, date, Money(), -old)
                                           : UpdateCustLedger(custId, date, -old, Money());
        // A failed ledger update throws EAbort from the before-post hook, which stops the post.
        if (!ok) throw os::EAbort();
        // The stored method decides whether an old cash posting is undone, because the cash ledger
        // held the amount only if the voucher was cash when saved.
        if (d["Pay_method"].oldValue().toInt() == 0 &&
            !(WindowKind.MoneyIn ? UpdateCashLedger(date, -old, Money()) : UpdateCashLedger(date, Money(), -old)))
            throw os::EAbort();
    }
}

// Posts the saved amount at the saved date and customer, mirroring the reversal in BeforePostKind,
// so an edit nets out to the difference. For example, changing 100 to 120 undoes 100 and posts
// 120.
void TVoucherForm::AfterPost() {
    db::DataSet& d = *db;
    const int custId = d["Cust_id"].asInteger(), date = d["Voucher_date"].asInteger();
    const Money amount = Amount(false);
    const bool ok = WindowKind.MoneyIn ? UpdateCustLedger(custId, date, Money(), amount)
                                       : UpdateCustLedger(custId, date, amount, Money());
    if (!ok) throw os::EAbort();
    if (d["Pay_method"].asInteger() == 0 &&
        !(WindowKind.MoneyIn ? UpdateCashLedger(date, amount, Money()) : UpdateCashLedger(date, Money(), amount)))
        throw os::EAbort();
    // Read after the post because BeforePost assigns a fresh number when inserting.
    const int number = d["Voucher_id"].asInteger();
    db::Connection& c = *VoucherSession().Conn.Connection();
    // Only a voucher saved for the first time is linked, and only for kinds with LinksVoucher;
    // IsNew is still true here because Save clears it only after the post.
    if (IsNew && Kind.LinksVoucher) {
        if (Mode == TMode::Bill) c.execute("Update Bill set Voucher_id = ? Where Bill_ID=?", {number, Bill.Bill_id});
        else c.execute("Update Orders set Voucher_id = ? Where Order_ID=?", {number, OrderId});
    }
    // The bill's credits or the order's costs are recalculated after every save, new or edited.
    if (Mode == TMode::Bill) RecalcBillCredits(Bill.Bill_id);
    else RecalcOrderCosts(OrderId);
}

// Save calls this after the post. Bill mode reloads the form's bill and refreshes its tile;
// OpenVoucher then reopens the voucher by the id Save stored, now as an existing one.
void TVoucherForm::Saved() {
    if (Mode == TMode::Bill) {
        Bill.GetBillInfo(SessionTableDb(), Bill.Bill_id);
        RefreshBillTile();
    }
    OpenVoucher();
}

void TVoucherForm::RefreshBillTile() {
    // The save published the table's state already (RecalcBillCredits, in its transaction):
    // the session's own floor plan only shows it; it finds the published row current and
    // writes nothing.
    if (TableId <= 0) return;
    // Walks each window of the current session and refreshes only the first floor plan found; with
    // no session or no plan nothing happens.
    if (web::Session* s = web::CurrentSession())
        for (web::Form* w : s->Windows())
            if (TMasterLayout* plan = FindFloorPlan(*w)) {
                plan->RefreshTable(TableId);
                return;
            }
}

// TShowingScope sets showing_ for the duration, so the change handlers of the edits and combos
// ignore the text and indexes set here. Each edit's field name is read from its hint, and the two
// date fields are shown as yyyy-mm-dd.
void TVoucherForm::ShowRecord() {
    const TShowingScope showing(showing_);
    db::DataSet& d = *db;
    if (!d.active()) return;
    for (web::Edit* e : {xBill_id, xOrder_id, xCustomerNameA, xVoucher_id, xVoucher_date, xAmount, xCheck_id,
                         xCheck_date, xCheck_bank, xRemarks, xCustBalance, xBill_dues}) {
        const std::string field = e->Hint().en;
        if (IsVoucherDateField(field)) e->SetText(VoucherDateText(d[field].value()));
        else e->SetText(d[field].isNull() ? std::string() : d[field].asString());
    }
    std::string time;
    IntTimeToText(d["Voucher_time"].asInteger(), time);
    zVoucherTime->SetText(time);
    xAmountInWord->SetCaption(d["AmountInWord"].asString());
    xDeletedStatus->SetCaption(d["DeletedStatus"].asString());
    // A stored key absent from the list, such as method 2 on an outlay, leaves the combo at -1
    // with no selection.
    int pay = -1;
    for (std::size_t i = 0; i < payKeys_.size(); ++i)
        if (payKeys_[i] == d["Pay_method"].asInteger()) pay = static_cast<int>(i);
    xPayMethod->SetItemIndex(pay);
    int card = -1;
    for (std::size_t i = 0; i < cardKeys_.size(); ++i)
        if (cardKeys_[i] == d["Card_type"].asInteger()) card = static_cast<int>(i);
    cmdb_Cardtype->SetItemIndex(card);
    ShowPayMethodFields();
}

// With no open dataset the method counts as 0, which hides every cheque and card field. A cheque
// shows number, date and bank. A card shows number and date and puts the card-type combo in the
// bank edit's place, with the two labels recaptioned from items 5 and 7.
void TVoucherForm::ShowPayMethodFields() {
    const int method = db->active() ? (*db)["Pay_method"].asInteger() : 0;
    const bool cheque = method == 1, card = method == 2 && Kind.HasCards;
    for (web::Control* c :
         std::initializer_list<web::Control*>{xlblCheck_ID, xCheck_id, xlblCheck_Date, xCheck_date, btn_Check_date})
        c->SetVisible(cheque || card);
    xCheck_bank->SetVisible(cheque);
    xlblCheck_Bank->SetVisible(cheque || card);
    cmdb_Cardtype->SetVisible(card);
    if (cheque) {
        xlblCheck_ID->SetCaption(Msg(6));
        xlblCheck_Bank->SetCaption(Msg(8));
    } else if (card) {
        xlblCheck_ID->SetCaption(Msg(5));
        xlblCheck_Bank->SetCaption(Msg(7));
    }
}

// The dataset's calc hook runs this for each row. A customer id of 0 or less gives empty names,
// and Bill_dues is set only in bill mode.
void TVoucherForm::CalcKindFields(db::DataSet& d) {
    const int cust = d["Cust_id"].asInteger();
    d["CustomerNameA"].setValue(cust > 0 ? DbLookup("customers", "Name_A", "Cust_ID =" + Num(cust)).toString() : "");
    d["CustomerNameE"].setValue(cust > 0 ? DbLookup("customers", "Name_E", "Cust_ID =" + Num(cust)).toString() : "");
    std::string text;
    CustBalanceText(cust, text);
    d["CustBalance"].setValue(text);
    if (Mode == TMode::Bill) {
        BalanceText(text, Bill.Dues);
        d["Bill_dues"].setValue(text);
    }
}

// ---- openers ---------------------------------------------------------------------------

namespace {

// A new form for each opening, freed when it closes; its close tells the opener, which
// reloads the bill or order it shows.
template <class T>
void ShowVoucher(const TVoucherKind& Kind, const std::function<void(T&)>& Bind, const std::function<void()>& OnClosed) {
    if (!CheckPermission(Kind.Window.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    // The form belongs to the session; FreeForm releases it when initialisation aborts.
    auto& f = s->NewForm<T>();
    Bind(f);
    try {
        f.InitVoucherForm();
    } catch (const os::EAbort&) {
        // No right to add a voucher (refused with its message): there is nothing to show.
        s->FreeForm(&f);
        throw;
    }
    // The close handler captures OnClosed by value, so the caller's function may go away before
    // the form closes.
    f.ShowModal([OnClosed](web::Form&, int) {
        if (OnClosed) OnClosed();
    });
}

template <class T>
void OpenForBill(const TVoucherKind& Kind, const TBill& Bill, int VoucherId, const std::function<void()>& OnClosed) {
    // A bill number of 0 or less aborts with a message before any right is checked or any form is
    // made.
    if (Bill.Bill_id <= 0) MsgAndAbort(LangText("يجب تحديد رقم الفاتورة.", "Bill number must be specified."));
    // Bind runs synchronously inside ShowVoucher, so the lambda's by-reference captures of Bill
    // and VoucherId stay valid.
    ShowVoucher<T>(
        Kind, [&](T& f) { f.SetBill(Bill, VoucherId); }, OnClosed);
}

template <class T>
void OpenForOrder(const TVoucherKind& Kind, int OrderId, int CustId, int VoucherId,
                  const std::function<void()>& OnClosed) {
    if (OrderId <= 0) MsgAndAbort(LangText("يجب تحديد رقم الطلب.", "Order number must be specified."));
    ShowVoucher<T>(
        Kind, [&](T& f) { f.SetOrder(OrderId, CustId, VoucherId); }, OnClosed);
}

}  // namespace

void RegisterVoucherForms() {
    TVoucherOpeners o;
    using namespace std::placeholders;
    // std::cref passes the kind constant by reference as the first argument; the placeholders
    // forward the caller's bill or order, ids and close callback in order.
    o.ShowCollectForBill = std::bind(OpenForBill<TVoucherCollect>, std::cref(kCollectVoucher), _1, _2, _3);
    o.ShowOutlayForBill = std::bind(OpenForBill<TVoucherOutlay>, std::cref(kOutlayVoucher), _1, _2, _3);
    o.ShowCollectForOrder = std::bind(OpenForOrder<TVoucherCollect>, std::cref(kCollectVoucher), _1, _2, _3, _4);
    o.ShowOutlayForOrder = std::bind(OpenForOrder<TVoucherOutlay>, std::cref(kOutlayVoucher), _1, _2, _3, _4);
    o.DoUpdateCustLedger = DoUpdateCustLedgerPosting;
    SetVoucherOpeners(std::move(o));
}
