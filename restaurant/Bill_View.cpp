/*
 * Builds the browser window shared by the table bill, the walk-in bill and the delivery order,
 * driven by one TBillWindowKind row, and connects its controls to a TBillForm (bill_) that holds
 * the header and line datasets and does every data step. The constructor builds the title, button
 * bar and upper header panel. FinishLayout must run after it, because it creates the discount,
 * totals, lines grid and timer that BindEvents wires up. Every user action runs inside Guard,
 * which redraws through ShowDocument both on success and on failure. ShowDocument copies the
 * datasets into the controls with showing_ set, so the OnChange handlers do not write those values
 * back as edits.
 */
#include "restaurant/Bill_View.h"

#include <cstdint>
#include <utility>

#include "complib/Control_Builders.h"
#include "complib/T11_Dates.h"
#include "complib/T11_Msg.h"
#include "core/Common_Controls.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/Screen_Openers.h"
#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "platform/web/Timer.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Bill_Totals.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/General_Search.h"
#include "restaurant/Select_Item.h"

// ------------------------------------------------------------------ the kinds

const TBillWindowKind kTableBillWindow{.Data = &kTableBillKind,
                                       .FormName = "RestInvoice",
                                       .Caption = {"Resturant Invoice", "فاتورة مطعم"},
                                       .TitleName = "TableName",
                                       .Title = "",
                                       .Banner = {"Bill Closed", "الفاتورة مغلقة"},
                                       .AddName = "btn_add_db",
                                       .CloseName = "x11dbSpeedButton6",
                                       .LineAddName = "btn_Add_db2",
                                       .IdLabelName = "lBill_id",
                                       .IdCaption = {"Bill id", "رقم الفاتورة"},
                                       .IdName = "xBill_id",
                                       .DateCaptionName = "lDate",
                                       .DateName = "UniDBEdit2",
                                       .DatePicked = false,
                                       .DateAsNumber = false,
                                       .CustomerSearch = false,
                                       .Layout = {.Height = 640,
                                                  .MasterHeight = 130,
                                                  .DiscTop = 72,
                                                  .CreditsTop = 102,
                                                  .NetLeft = 560,
                                                  .NetWidth = 200,
                                                  .GridHeight = 360},
                                       .SaveButtonSavesLine = false,
                                       .StartLineAfterEverySave = false,
                                       .CancelClosesAfterEdit = false,
                                       .DeleteWhenLocked = true,
                                       .UseReceipt = &TAppSetupDataRec::UseReceiptinInv,
                                       .Texts = &TAppSetupDataRec::RecieptInfoinv};

// The walk-in bill is the table bill's window on a bill without a table.
const TBillWindowKind kWalkInBillWindow = [] {
    // Made from a copy of the table bill's row, so it depends on kTableBillWindow being defined
    // above in this file; namespace-scope objects of one file are initialized in order of
    // definition. Only the data kind, names, caption and SaveButtonSavesLine differ. With that
    // flag set, the header Save button saves pending line edits too (SaveAll), where the table
    // bill's saves only the header (SaveHeader).
    TBillWindowKind k = kTableBillWindow;
    k.Data = &kWalkInBillKind;
    k.FormName = "RestInvoiceCash";
    k.Caption = {"Resturant Cash Invoice", "فاتورة مطعم نقدى"};
    k.SaveButtonSavesLine = true;
    return k;
}();

// The order window picks its date from a calendar and shows the stored date number as it is. It
// has a customer search button and larger panels. It starts a line after every save of an edited
// header, closes when a header edit is cancelled, and disables Delete once the order is delivered.
const TBillWindowKind kDeliveryOrderWindow{.Data = &kDeliveryOrderKind,
                                           .FormName = "OrderInvoice",
                                           .Caption = {"Order Invoice", "فاتورة طلبية"},
                                           .TitleName = "TitlePanel",
                                           .Title = {"Order Invoice", "فاتورة طلبية"},
                                           .Banner = {"Order Delivered", "الطلبية تم توصيلها"},
                                           .AddName = "btn_Add_db",
                                           .CloseName = "x11dbSpeedButton2",
                                           .LineAddName = "btn_add_db2",
                                           .IdLabelName = "lOrder_id",
                                           .IdCaption = {"Order id", "رقم الطلب"},
                                           .IdName = "xOrder_id",
                                           .DateCaptionName = "xOrder_date",
                                           .DateName = "ass",
                                           .DatePicked = true,
                                           .DateAsNumber = true,
                                           .CustomerSearch = true,
                                           .Layout = {.Height = 680,
                                                      .MasterHeight = 200,
                                                      .DiscTop = 136,
                                                      .CreditsTop = 168,
                                                      .NetLeft = 680,
                                                      .NetWidth = 190,
                                                      .GridHeight = 330},
                                           .SaveButtonSavesLine = true,
                                           .StartLineAfterEverySave = true,
                                           .CancelClosesAfterEdit = true,
                                           .DeleteWhenLocked = false,
                                           .UseReceipt = &TAppSetupDataRec::UseReceiptinOrd,
                                           .Texts = &TAppSetupDataRec::RecieptInfoOrd};

// ------------------------------------------------------------------ shared helpers

db::Money BillAmount(const db::DataSet& DataSet, const char* Field) {
    // A header with no such column, or a null value, counts as zero, so sums over optional fields
    // never fail.
    const db::Field* f = DataSet.findField(Field);
    return (!f || f->isNull()) ? db::Money() : f->asCurrency();
}

// The text form of the same rule: a missing or null amount is shown as "0", not left blank.
std::string BillAmountText(const db::DataSet& DataSet, const char* Field) {
    const db::Field* f = DataSet.findField(Field);
    return (!f || f->isNull()) ? "0" : f->asCurrency().toString();
}

// F-keys are matched plainly, and Delete, z and x only with the modifier flag; the letters are
// matched in either case. Anything else is Other, which the window leaves unhandled.
TBillKey BillKeyOf(const web::KeyEvent& k) {
    if (k.Is("F7")) return TBillKey::F7;
    if (k.Is("F10")) return TBillKey::F10;
    if (k.Is("F11")) return TBillKey::F11;
    if (k.Is("F12")) return TBillKey::F12;
    if (k.Is("Delete", true)) return TBillKey::CtrlDelete;
    if (k.IsAnyCase("z", true)) return TBillKey::CtrlZ;
    if (k.IsAnyCase("x", true)) return TBillKey::CtrlX;
    return TBillKey::Other;
}

// With no main module the environment stays default-constructed, with no permission check and no
// message boxes set. The database handle comes from the floor plan services when they provide one,
// so statements reach the same history log. Otherwise it is built from the module's connection and
// user. The tax percentage is read at each call, so a changed setting applies to the next line
// without reopening the window.
TBillFormEnv BillSessionEnv(const TBillFormKind& Kind) {
    TBillFormEnv e;
    TUniMainModule* m = GetMainModule();
    if (!m) return e;
    // The session's connection as the floor plan reaches it (statements in the history log).
    const auto& services = FloorPlanServices();
    e.Db = services.Db ? services.Db() : TTableDb{&m->Conn, m->UserInfo.User_id, {}, WriteFailedQueryLog};
    e.Arabic = m->RTL();
    e.UserName = m->UserInfo.User_name;
    const char* key = Kind.ScreenKey;
    // The screen key is captured as a pointer; it points into a kind row that lives as long as the
    // program.
    e.Allowed = [key](const std::string& action) { return CheckPermission(key, action); };
    e.TaxPercentage = [] {
        TUniMainModule* mm = GetMainModule();
        return mm ? mm->SetupData.Taxpercentage : db::Money();
    };
    // Errors and information both go to the same message box; only the caller's behaviour
    // afterwards differs.
    e.ShowError = [](const std::string& text) { ShowMsg(text); };
    e.ShowInfo = [](const std::string& text) { ShowMsg(text); };
    return e;
}

namespace {

// The time is stored as HHMM; adding 100 and dropping the first digit pads the minutes to two
// digits, so 1305 gives "13:05" and 905 gives "9:05".
std::string TimeText(int Time) { return std::to_string(Time / 100) + ":" + std::to_string(Time % 100 + 100).substr(1); }

// The date is stored as YYYYMMDD; the month and day use the same add-100-and-drop trick for
// two-digit padding. Zero or below shows nothing.
std::string DateShown(int Date) {
    if (Date <= 0) return {};
    return std::to_string(Date / 10000) + "-" + std::to_string(Date / 100 % 100 + 100).substr(1) + "-" +
           std::to_string(Date % 100 + 100).substr(1);
}

// The typed discount into the header (refused when it is no amount).
void TypeBillDiscount(TBillForm& Bill, web::Edit& Edit, web::Form* Form) {
    const std::string& Text = Edit.Text();
    // An emptied box means a discount of zero. Its range (0 up to the lines' total) is checked
    // only when the totals are recalculated at save.
    auto m = db::Money::parse(Text.empty() ? "0" : Text);
    if (!m) RefuseTypedText(Edit, kMsgInvalidDiscount.Pick(Bill.Env().Arabic), Form);
    // The discount becomes a pending header edit that the next save writes; nothing is stored
    // here.
    if (!Bill.db.inEditMode()) Bill.db.edit();
    Bill.db["Disc"].setAsCurrency(*m);
}

// The typed quantity into the current line (refused when it is empty, no number or its line
// price no amount can hold); nothing without a line.
void TypeLineQuantity(TBillForm& Bill, web::Edit& Edit, web::Form* Form) {
    db::DataSet& l = Bill.db2;
    // With no lines dataset, or no line shown and none being inserted, the typed quantity has
    // nowhere to go and is ignored.
    if (!l.active() || (l.isEmpty() && !l.inEditMode())) return;
    const std::string& Text = Edit.Text();
    // Unlike the discount, an empty quantity is refused rather than read as zero.
    auto m = Text.empty() ? std::nullopt : db::Money::parse(Text);
    auto amount = [&](const char* f) {
        const db::Field& x = l[f];
        return x.isNull() ? db::Money() : x.asCurrency();
    };
    // A quantity whose line price no amount can hold is no number either.
    try {
        // A trial computation with the line's current price and VAT; only its MoneyOverflow
        // matters, and the result is thrown away.
        if (m) LinePrice(amount("Rate"), amount("Added_Tax_amount"), *m);
    } catch (const db::MoneyOverflow&) {
        m.reset();
    }
    if (!m) RefuseTypedText(Edit, IncorrectNumberMessage(), Form);
    if (!l.inEditMode()) l.edit();
    // The quantity becomes a pending line edit; the line price and header totals are computed when
    // the line is saved.
    l["Qty"].setAsCurrency(*m);
}

}  // namespace

// ------------------------------------------------------------------ the window

TBillWindow::TBillWindow(const TBillWindowKind& K) : web::Form(K.FormName), wkind_(K) {
    SetCaption(K.Caption);
    // The message shown when a save may have been committed while the connection dropped.
    SetMaybeStoredText(
        {"The connection to the database was lost while the bill was being saved; it may have been saved. Close the "
         "bill and open it again to see it as stored.",
         "انقطع الاتصال بقاعدة البيانات أثناء حفظ الفاتورة، وقد تكون حُفظت. أغلق الفاتورة وافتحها مرة أخرى لتراها كما "
         "حُفظت."});
    SetBounds(0, 0, 900, K.Layout.Height);
    // Key preview lets the window's OnKeyDown see F7–F12 and the Ctrl shortcuts before the focused
    // control does.
    SetKeyPreview(true);

    Title = new web::Panel(this, K.TitleName);
    Title->SetAlign(web::Align::Top);
    Title->SetHeight(32);
    // A kind with no English title text leaves the title panel's caption unset here.
    if (!K.Title.en.empty()) Title->SetCaption(K.Title);
    pBllClosed = new web::Panel(this, "pBllClosed");
    pBllClosed->SetAlign(web::Align::Top);
    pBllClosed->SetHeight(28);
    pBllClosed->SetCaption(K.Banner);
    // The locked banner stays hidden until ShowDocument finds the document closed or delivered.
    pBllClosed->SetVisible(false);

    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    AddButton = NewSpeedButtonAt(bar, K.AddName, {"Add", "إضافة"}, {4, 4, 70, 28});
    btn_save_db = NewSpeedButtonAt(bar, "btn_save_db", {"Save [F12]", "حفظ [F12]"}, {78, 4, 100, 28});
    btnCancel_db = NewSpeedButtonAt(bar, "btnCancel_db", {"Cancel [Ctrl+Z]", "إلغاء [Ctrl+Z]"}, {182, 4, 135, 28});
    btn_del_db = NewSpeedButtonAt(bar, "btn_del_db", {"Delete ", "حذف"}, {321, 4, 75, 28});
    btnPay = NewSpeedButtonAt(bar, "btnPay", {"Payment[F11]", "تسديد [F11]"}, {400, 4, 130, 28});
    btnPrint_db = NewSpeedButtonAt(bar, "btnPrint_db", {"Print[F10]", "طباعة[F10]"}, {534, 4, 105, 28});
    btnRefresh = NewSpeedButtonAt(bar, "btnRefresh", {"Refresh", "تحديث"}, {643, 4, 85, 28});
    CloseButton = NewSpeedButtonAt(bar, K.CloseName, {"Close", "خروج"}, {732, 4, 70, 28});
    CloseButton->SetHint("إهمال التعديلات");
    cbPrintPreview = new web::CheckBox(bar, "cbPrintPreview");
    cbPrintPreview->SetCaption(web::BiText("Preview before print", "معاينة قبل الطباعة"));
    // The preview option is created hidden.
    cbPrintPreview->SetVisible(false);

    PMaster = new web::Panel(this, "PMaster");
    PMaster->SetAlign(web::Align::Top);
    PMaster->SetHeight(K.Layout.MasterHeight);
    NewLabelAt(PMaster, K.IdLabelName, K.IdCaption, {8, 8, 80, 24});
    IdText = NewLabelAt(PMaster, K.IdName, "", {90, 8, 90, 24});
    // Null when the date is not picked; the on() helper in BindEvents skips null buttons, so no
    // click handler is attached.
    DateButton = nullptr;
    if (K.DatePicked) {
        DateButton = NewSpeedButtonAt(PMaster, K.DateCaptionName, {"Date", "التاريخ"}, {190, 6, 60, 28});
        DateText = NewLabelAt(PMaster, K.DateName, "", {254, 8, 100, 24});
    } else {
        NewLabelAt(PMaster, K.DateCaptionName, {"Date", "التاريخ"}, {190, 8, 50, 24});
        DateText = NewLabelAt(PMaster, K.DateName, "", {242, 8, 110, 24});
    }
    NewLabelAt(PMaster, "lTime", {"Time", "الوقت"}, {360, 8, 50, 24});
    sBillTime = NewLabelAt(PMaster, "sBillTime", "", {412, 8, 70, 24});
    NewLabelAt(PMaster, "lCust", {"Customer", "العميل"}, {8, 40, 80, 24});
    xCust_id = new web::Edit(PMaster, "xCust_id");
    xCust_id->SetBounds(90, 40, 90, 26);
    xCust_id->SetCharFilter("0123456789");
    CustomerSearchButton =
        K.CustomerSearch ? NewSpeedButtonAt(PMaster, "xCust_id_", "...", {182, 40, 30, 28}) : nullptr;
    // The search button takes room after the customer box, so the name label moves 26 pixels right
    // and the New button 20 pixels further.
    const int shift = K.CustomerSearch ? 26 : 0;
    CustomerName = NewLabelAt(PMaster, "CustomerName", "", {190 + shift, 40, 250, 24});
    btnNewCust = NewSpeedButtonAt(PMaster, "btnNewCust", {"New", "جديد"}, {450 + (shift ? 20 : 0), 40, 60, 28});

    // The form is created here with an empty environment. Its hooks for picking, printing, paying
    // and closing are set later, in BindEvents.
    bill_ = std::make_unique<TBillForm>(*K.Data, TBillFormEnv{});
    // Runs after every committed change, whichever control or grid move caused it.
    bill_->AfterCommit = [this] {
        Committed();
        // Also a save no control of the window began (a row of the grid left) shows as stored.
        ShowDocument();
    };
}

// Must be called once after the constructor: BindEvents relies on xDisc, xQty, G, the line buttons
// and Timer1 created here.
void TBillWindow::FinishLayout() {
    const TBillWindowKind& K = wkind_;
    NewLabelAt(PMaster, "lDisc", {"Discount", "الخصم"}, {8, K.Layout.DiscTop, 80, 24});
    xDisc = new web::Edit(PMaster, "xDisc");
    xDisc->SetBounds(90, K.Layout.DiscTop, 90, 26);
    xDisc->SetCharFilter("0123456789.");
    NewLabelAt(PMaster, "lTax", {"Tax :", "الضريبة :"}, {190, K.Layout.DiscTop, 60, 24});
    xAdded_Tax_amount = NewLabelAt(PMaster, "xAdded_Tax_amount", "", {252, K.Layout.DiscTop, 90, 24});
    NewLabelAt(PMaster, "lTaxPerc", {"Tax % :", "نسبة الضريبة :"}, {350, K.Layout.DiscTop, 90, 24});
    xAdded_Tax_Perc = NewLabelAt(PMaster, "xAdded_Tax_Perc", "", {442, K.Layout.DiscTop, 60, 24});
    NewLabelAt(PMaster, "lCredits", {"Credits", "المسدد"}, {8, K.Layout.CreditsTop, 80, 24});
    xCredits = NewLabelAt(PMaster, "xCredits", "", {90, K.Layout.CreditsTop, 90, 24});
    NewLabelAt(PMaster, "lRemainder", {"Remainder", "الباقى"}, {190, K.Layout.CreditsTop, 80, 24});
    xRemainder = NewLabelAt(PMaster, "xRemainder", "", {272, K.Layout.CreditsTop, 90, 24});
    NewLabelAt(PMaster, "lNet", {"Net Cost ", "صافي الفاتورة"}, {K.Layout.NetLeft, 8, 120, 24});
    pTotalPrice = new web::Panel(PMaster, "pTotalPrice");
    pTotalPrice->SetBounds(K.Layout.NetLeft, 36, K.Layout.NetWidth, 60);

    pDetails = new web::Panel(this, "pDetails");
    pDetails->SetAlign(web::Align::Client);
    LineAddButton = NewSpeedButtonAt(pDetails, K.LineAddName, {"Add [F7]", "إضافة [F7]"}, {4, 4, 96, 28});
    btnSave_db2 = NewSpeedButtonAt(pDetails, "btnSave_db2", {"Save [F12]", "حفظ [F12]"}, {108, 4, 100, 28});
    btnCancel_db2 =
        NewSpeedButtonAt(pDetails, "btnCancel_db2", {"Cancel [Ctrl+Z]", "إلغاء [Ctrl+Z]"}, {212, 4, 135, 28});
    btnDel_db2 = NewSpeedButtonAt(pDetails, "btnDel_db2", {"Delete [Ctrl+Del]", "حذف [Ctrl+Del]"}, {351, 4, 155, 28});
    NewLabelAt(pDetails, "lQty", {"Qty", "الكمية"}, {516, 6, 50, 24});
    xQty = new web::Edit(pDetails, "xQty");
    xQty->SetBounds(566, 4, 80, 26);
    xQty->SetCharFilter("0123456789.");
    G = new web::DBGrid(pDetails, "G");
    G->SetBounds(4, 40, 860, K.Layout.GridHeight);
    G->SetReadOnly(true);  // quantities are typed in xQty, so every line save is whole
    G->AddColumn("Item_id", web::BiText("Item #", "رقم الصنف"), 80);
    G->AddColumn("ItemNameA", web::BiText("Item name", "اسم الصنف"), 330);  // the Arabic name in both languages
    G->AddColumn("Qty", web::BiText("Qty", "الكمية"), 100);
    G->AddColumn("Rate", web::BiText("Price", "السعر"), 120);
    G->AddColumn("Price", web::BiText("Total Price", "الاجمالي"), 140);

    Timer1 = new web::Timer(this, "Timer1");
    // Blinks the locked banner every half second; ShowDocument enables it only while the document
    // is locked.
    Timer1->SetInterval(500);
    Timer1->SetBlinking(pBllClosed);
    Timer1->SetEnabled(false);

    BindEvents();
    OnClose = [this](web::Form&, web::CloseAction&) {
        // What was typed and not saved is dropped with the window, never saved later.
        bill_->CancelEdits();
        // std::exchange clears the callback before calling it, so it runs at most once even if the
        // window is closed again.
        if (auto closed = std::exchange(OnClosedOnce, nullptr)) closed();
    };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        // A session with no logged-in user closes the window as soon as it is created.
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

bool TBillWindow::Arabic() const { return SessionIsArabic(); }

// Both branches redraw: after a failure the controls must show what the datasets now hold, not the
// refused input. The exception is rethrown so the caller's handling reports it.
void TBillWindow::Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        ShowDocument();
        // A document that could not be read again is no longer shown: the window closes (the
        // failure is told), and opening it again shows the document as stored.
        if (!bill_->db.active() && Showing()) Close();
        throw;
    }
    ShowDocument();
}

void TBillWindow::EditHeader() {
    // Does nothing without an open header. It enters edit mode only when not already editing, so
    // earlier pending edits are kept.
    if (!bill_->db.active()) return;
    if (!bill_->db.inEditMode()) bill_->db.edit();
}

void TBillWindow::BindEvents() {
    TBillForm& b = *bill_;
    b.OpenItemPicker = [this] { OpenPicker(); };
    b.Print = [this] { PrintDocument(); };
    b.Payment = [this](TPaymentKind k) { Payment(k); };
    b.Close = [this] { Close(); };

    OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        // F12 and Ctrl+Z are handled by the window rather than HandleKey, so its own follow-ups
        // apply: starting a line after a save, and closing after a cancel. The other keys go to
        // TBillForm::HandleKey.
        TBillKey key = BillKeyOf(k);
        if (key == TBillKey::Other) return;
        k.handled = true;
        Guard([&] {
            if (key == TBillKey::F12) SaveAndFollow(false);
            else if (key == TBillKey::CtrlZ) CancelDocument();
            else bill_->HandleKey(key);
        });
    };
    auto on = [this](web::SpeedButton* btn, std::function<void()> f) {
        // Null buttons, such as a missing date or search button, are skipped. Every click runs
        // inside Guard.
        if (btn) btn->OnClick = [this, f](web::Control&) { Guard(f); };
    };
    on(AddButton, [this] { NewDocument(); });
    // The table bill's button saves only the header; the kinds with SaveButtonSavesLine save line
    // edits too.
    on(btn_save_db, [this] { SaveAndFollow(!wkind_.SaveButtonSavesLine); });
    on(btnCancel_db, [this] { CancelDocument(); });
    on(btn_del_db, [this] {
        bill_->DeleteBill();
        // After a deletion nothing is left to show, so the window closes.
        if (!bill_->db.active() || bill_->db.isEmpty()) Close();
    });
    // The line Add, Payment and Print buttons behave exactly like F7, F11 and F10.
    on(LineAddButton, [this] { bill_->HandleKey(TBillKey::F7); });
    on(btnSave_db2, [this] { bill_->SaveLine(); });
    on(btnCancel_db2, [this] { bill_->CancelEdits(); });
    on(btnDel_db2, [this] { bill_->DeleteLine(); });
    on(btnPay, [this] { bill_->HandleKey(TBillKey::F11); });
    on(btnPrint_db, [this] { bill_->HandleKey(TBillKey::F10); });
    on(btnRefresh, [this] { bill_->Reload(); });
    on(DateButton, [this] { PickDate(); });
    on(CustomerSearchButton, [this] { PickCustomer(); });
    // Close runs outside Guard; the OnClose handler drops unsaved edits.
    CloseButton->OnClick = [this](web::Control&) { Close(); };
    // Cancelling or closing discards a refused quantity or discount; nothing else runs over it.
    for (web::Control* c : {static_cast<web::Control*>(btnCancel_db), static_cast<web::Control*>(btnCancel_db2),
                            static_cast<web::Control*>(CloseButton)})
        WorksOverRefusal(c);
    // Ctrl+Z and Ctrl+X may also discard a refused typed value, matching the Cancel and Close
    // buttons above.
    DiscardKey = [](const web::KeyEvent& k) {
        const TBillKey key = BillKeyOf(k);
        return key == TBillKey::CtrlZ || key == TBillKey::CtrlX;
    };
    btnNewCust->OnClick = [](web::Control&) { OpenScreen("Cust_Edit_New"); };

    xDisc->OnChange = [this](web::Control&) {
        // ShowDocument's SetText fires OnChange; without this check every redraw would turn the
        // shown value into a pending edit.
        if (showing_) return;
        Guard([&] { TypeBillDiscount(*bill_, *xDisc, this); });
    };
    // TypeCustomer checks showing_ itself, because TakeCustomer calls it directly too.
    xCust_id->OnChange = [this](web::Control&) { TypeCustomer(); };
    xQty->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] { TypeLineQuantity(*bill_, *xQty, this); });
    };
    // Space in the item columns picks the item of the current line.
    G->OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        // Only the item number and item name columns (index 0 and 1) react to Space; other keys
        // and columns pass through.
        if (!k.Is(" ") || G->SelectedIndex() > 1) return;
        k.handled = true;
        ShowSelectItem([this](web::Form& sender, int result) {
            auto& picker = static_cast<TUniFormSelectItem&>(sender);
            // A cancelled picker, or an item number of 0, leaves the line unchanged.
            if (result == web::mrOk && picker.ResultItemId != 0)
                Guard([&] { bill_->ChooseItem(picker.ResultItemId, picker.ResultPrice); });
        });
    };
}

void TBillWindow::OpenPicker() {
    // After an item is chosen, focus moves to the quantity box so the amount can be typed next.
    const bool opened = ShowSelectItem([this](web::Form& sender, int result) {
        auto& picker = static_cast<TUniFormSelectItem&>(sender);
        if (result == web::mrOk && picker.ResultItemId != 0)
            Guard([&] {
                bill_->ChooseItem(picker.ResultItemId, picker.ResultPrice);
                xQty->SetFocus();
            });
    });
    // The menu could not be read (the failure is shown): no item comes for the line.
    if (!opened) throw os::EAbort();
}

void TBillWindow::PickCustomer() {
    ShowCustomerSearch(Arabic(), [this](web::Form& sender, int result) {
        auto& search = static_cast<TGeneralSearch&>(sender);
        // A cancelled search or a non-positive id changes nothing.
        if (result != web::mrOk || search.ResultId <= 0) return;
        Guard([&] {
            EditHeader();
            bill_->db["Cust_id"].setAsInteger(search.ResultId);
            CustomerPicked(search.ResultId);
        });
    });
}

void TBillWindow::PickDate() {
    PickCalendarDate([this](int Date) {
        Guard([&] {
            EditHeader();
            // The calendar's integer goes into the kind's date field as a pending header edit.
            bill_->db[wkind_.Data->DateField].setAsInteger(Date);
        });
    });
}

void TBillWindow::TakeCustomer(int Id) {
    // Ignored while the window is hidden or the customer box is disabled because lines exist.
    // Otherwise it goes through TypeCustomer so the same parsing applies.
    if (Id <= 0 || !Showing() || !xCust_id->Enabled()) return;
    xCust_id->SetText(std::to_string(Id));
    TypeCustomer();
}

void TBillWindow::TypeCustomer() {
    if (showing_) return;
    Guard([&] {
        // An empty box stores customer 0, which ShowDocument shows as blank again. Text that does
        // not parse, or exceeds INT32_MAX (for example "3000000000"), is refused.
        long long cust = 0;
        if (!xCust_id->Text().empty() && (!os::ParseInteger(xCust_id->Text(), cust) || cust > INT32_MAX))
            RefuseTypedText(*xCust_id, IncorrectNumberMessage(), this);
        EditHeader();
        bill_->db["Cust_id"].setAsInteger(static_cast<int>(cust));
    });
}

void TBillWindow::NewDocument() {
    // Pending edits are saved before the new document replaces them. If the save throws, Load(0)
    // is never reached and the current document stays.
    bill_->SaveAll();
    bill_->Load(0);
}

void TBillWindow::SaveAndFollow(bool HeaderOnly) {
    TBillForm& b = *bill_;
    // Both flags are read before saving, because a successful save clears IsNewBill and ends edit
    // mode.
    const bool wasNew = b.IsNewBill;
    const bool headerEdited = b.db.active() && b.db.inEditMode();
    if (HeaderOnly) b.SaveHeader();
    else b.SaveAll();
    // Orders start a line after any save of an edited header; the other kinds only after the first
    // save of a new document. Example: a new table bill saved with F12 has no lines, so the picker
    // opens for its first line.
    const bool follow = wkind_.StartLineAfterEverySave ? headerEdited : wasNew;
    // The line starts only when the save really stored the document and it is unlocked and still
    // empty. A failed or joined save, or existing lines, start none.
    if (follow && !b.IsNewBill && b.CurrentId() > 0 && b.db2.active() && b.db2.isEmpty() && !b.Locked())
        b.InsertLineByPicker();
}

void TBillWindow::CancelDocument() {
    TBillForm& b = *bill_;
    // Read before cancelling, because cancelling ends edit mode.
    const bool headerEdited = b.db.active() && b.db.inEditMode();
    b.CancelEdits();
    // Closes for orders after a cancelled header edit, and for every kind when nothing is left to
    // show.
    if ((wkind_.CancelClosesAfterEdit && headerEdited) || !b.db.active() || b.db.isEmpty()) Close();
}

bool TBillWindow::FxBeforeOpen() {
    // Without the Open right the window does not open and nothing is loaded.
    if (!CheckPermission(wkind_.Data->ScreenKey, "Open")) return false;
    bool loaded = false;
    try {
        LoadDocument();
        loaded = true;
    } catch (const os::EAbort&) {
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e));
    }
    ShowDocument();
    return loaded;
}

void TBillWindow::ShowDocument() {
    // Holds showing_ for the whole redraw so control change events from the SetText calls are
    // ignored.
    const TShowingScope showing(showing_);
    const TBillWindowKind& K = wkind_;
    TBillForm& b = *bill_;
    const db::DataSet& h = b.db;
    const bool has = h.active() && !h.isEmpty();
    // Empty text and zero stand for no document, a column this kind lacks, or a null value.
    auto text = [&](const char* f) { return has && h.findField(f) && !h[f].isNull() ? h[f].asString() : ""; };
    auto number = [&](const char* f) { return has && h.findField(f) && !h[f].isNull() ? h[f].asInteger() : 0; };
    IdText->SetCaption(text(K.Data->KeyField));
    DateText->SetCaption(K.DateAsNumber ? text(K.Data->DateField) : DateShown(number(K.Data->DateField)));
    sBillTime->SetCaption(has ? TimeText(number(K.Data->TimeField)) : "");
    // Customer 0 means none and is shown blank, matching what TypeCustomer stores for an empty
    // box.
    xCust_id->SetText(text("Cust_id") == "0" ? "" : text("Cust_id"));
    CustomerName->SetCaption(has ? (Arabic() ? h["CustNameA"].asString() : h["CustNameE"].asString()) : "");
    ShowExtras(has);
    xDisc->SetText(has ? BillAmountText(h, "Disc") : "");
    xAdded_Tax_amount->SetCaption(has ? BillAmountText(h, "Added_Tax_amount") : "");
    xAdded_Tax_Perc->SetCaption(has ? BillAmountText(h, "Added_Tax_Perc") : "");
    pTotalPrice->SetCaption(has ? BillAmountText(h, "Total_cost") : "");
    xCredits->SetCaption(has ? BillAmountText(h, "Credits") : "");
    xRemainder->SetCaption(has ? BillAmountText(h, "Remainder") : "");
    // A locked document disables both editing panels and blinks the banner. Payment, Print and
    // Refresh are on the button bar and stay available.
    const bool locked = b.Locked();
    pBllClosed->SetVisible(locked);
    Timer1->SetEnabled(locked);
    PMaster->SetEnabled(!locked);
    pDetails->SetEnabled(!locked);

    db::DataSet& l = b.db2;
    // The grid is bound to the lines dataset only once; later redraws only invalidate it.
    if (G->DataSet() != &l) G->SetDataSet(&l);
    G->Invalidate();
    // The customer is chosen before the first line (a search, where there is one, can still
    // change it).
    const bool lines = l.active() && l.recordCount() > 0;
    xCust_id->SetEnabled(!lines);
    btnNewCust->SetEnabled(!lines);
    // The quantity box shows the current line's quantity while a line is being edited or lines
    // exist, and is blank otherwise.
    xQty->SetText(l.active() && (l.inEditMode() || !l.isEmpty()) ? BillAmountText(l, "Qty") : "");

    // The record buttons by the datasets' states.
    const bool editing = h.active() && h.inEditMode();
    btn_save_db->SetEnabled(editing);
    btnCancel_db->SetEnabled(editing);
    AddButton->SetEnabled(!editing);
    // Table and walk-in bills can be deleted even when closed; the delete rules in TBillForm still
    // apply. Orders cannot be deleted from here once delivered.
    btn_del_db->SetEnabled(has && (K.DeleteWhenLocked || !locked));
    const bool lineEditing = l.active() && l.inEditMode();
    btnSave_db2->SetEnabled(lineEditing);
    btnCancel_db2->SetEnabled(lineEditing);
    btnDel_db2->SetEnabled(l.active() && !l.isEmpty());
}

bool TBillWindow::PrintDocument() {
    const TUniMainModule* m = GetMainModule();
    if (!m) return false;
    TBillForm& b = *bill_;
    const int id = b.CurrentId();
    // A document never saved has nothing stored to print.
    if (id <= 0 || b.IsNewBill) return false;
    // Loading again drops unsaved edits, so the report shows the figures as stored, including
    // credits and dues.
    b.Load(id);
    const TAppSetupDataRec& setup = m->SetupData;
    // Pointers to members pick this kind's receipt switch and header and footer texts from the
    // shared setup record. -1 is passed as the printer when not printing a receipt.
    const bool receipt = setup.*(wkind_.UseReceipt);
    const TRecieptInfo& texts = setup.*(wkind_.Texts);
    report::Report rep;
    if (!LoadReport(rep, receipt ? b.Kind().ReceiptTemplate : b.Kind().Template, receipt ? setup.ReceiptPrinter : -1))
        return false;
    rep.BindDataset("FrDB", std::make_shared<report::DataSetSource>(b.db));
    rep.BindDataset("frdb2", std::make_shared<report::DataSetSource>(b.db2));
    rep.SetVariable("CasherName", m->UserInfo.User_name);
    rep.SetVariable("Header1", texts.Header1);
    rep.SetVariable("Header2", texts.Header2);
    rep.SetVariable("Header3", texts.Header3);
    rep.SetVariable("Footer1", texts.Footer1);
    rep.SetVariable("Footer2", texts.Footer2);
    rep.SetVariable("Footer3", texts.Footer3);
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared, {.ReceiptMode = receipt});
    return true;
}

void TBillWindow::Payment(TPaymentKind Kind) {
    TBillForm& b = *bill_;
    // The voucher form does not block: the document reloads when it closes (credits and dues),
    // and a table's tile with it.
    auto reload = [this] {
        Guard([this] {
            bill_->PublishTable();
            bill_->Reload();
        });
    };
    const int id = b.CurrentId();
    if (b.Kind().HasTableColumn) {
        // Kinds with a table column work on table Bill, so the voucher form gets a TBill snapshot.
        // RecalcBillCosts refreshes its credits and dues from the vouchers, and writes them back
        // when the stored figures differ.
        TBill bill;
        bill.GetBillInfo(b.Env().Db, id);
        bill.RecalcBillCosts(b.Env().Db);
        if (Kind == TPaymentKind::Collect) ShowCollectForBill(bill, -1, reload);
        else ShowOutlayForBill(bill, -1, reload);
        return;
    }
    // Orders pass their number and customer instead; a null customer is passed as 0.
    const int cust = b.db["Cust_id"].isNull() ? 0 : b.db["Cust_id"].asInteger();
    if (Kind == TPaymentKind::Collect) ShowCollectForOrder(id, cust, -1, reload);
    else ShowOutlayForOrder(id, cust, -1, reload);
}
