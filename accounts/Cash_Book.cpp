/*
 * A window that shows one day of the cash box, for one user or for all users. Construction builds
 * a toolbar, a header panel, a 4×4 grid of figure labels and a grid over the day's voucher
 * dataset. FormCreate starts at today and the logged-in user. Every navigation changes BookDate or
 * BookUser and then calls LoadCashBookDay, which requeries the rows and refreshes the totals.
 * Edit, cancel and the four new-voucher buttons send the current row, or a voucher type, to the
 * voucher windows. Activation reloads the day so that changes saved in those windows appear.
 */
#include "accounts/Cash_Book.h"

#include <exception>

#include "accounts/Cash_Book_Day.h"
#include "accounts/Cash_Box_Voucher.h"
#include "accounts/Day_Sheet.h"
#include "accounts/GlobalLedgerModule.h"
#include "complib/MsgTables.h"
#include "complib/T11_Dates.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Abort.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Menus.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Floor_Services.h"

namespace {

using db::Money;

constexpr MsgDef kCashBookMessages[] = {
    {3, "جميع المستخدمين", "All Users"},
    {4, "لا يمكن الغاء السند", "Can''t delete the voucher."},
};
// The table registers during static initialisation; the constructor names kRegistered so that this
// initialiser is kept.
const bool kRegistered = RegisterMsgTable("TCashBook.Fx", kCashBookMessages);

// The screen key whose rights guard editing and cancelling a listed voucher, by voucher type;
// the cash book opens nothing else.
const char* VoucherScreenKey(int VoucherType) {
    // Only these four types map to a screen key. Every other type gets nullptr, so EditVoucher
    // returns without opening anything for it.
    switch (VoucherType) {
        case 0: return "Voucher_Collect";
        case 1: return "Voucher_Outlay";
        case 3: return "Cash_Deposit";
        case 4: return "Cash_Draw";
        default: return nullptr;
    }
}

// The four buttons that start a new cash box voucher.
struct TNewVoucherButton {
    int VoucherType;
    const char* Name;
    web::BiText Caption;
    const char* ScreenKey;
    void (*Open)(int VoucherId);
};
// BuildControls reads this table by index and assigns entries 0 to 3 to BtnDeposit, BtnDraw,
// btnchequeDraw and btnCardDraw in that order. Reordering the rows reassigns those members. Each
// row also ties its voucher type to the screen key checked in NewCashBoxVoucher and to the opener
// that OpenCashBoxVoucher calls.
const TNewVoucherButton kNewVoucherButtons[] = {
    {3, "BtnDeposit", {"Deposit", "إيداع"}, "Cash_Deposit", ShowCashDeposit},
    {4, "BtnDraw", {"Draw", "سحب"}, "Cash_Draw", ShowCashDraw},
    {9, "btnchequeDraw", {"Cheque draw", "سحب شيك"}, "Cheque_Draw", ShowChequeDraw},
    {10, "btnCardDraw", {"Card draw", "سحب إئتمان"}, "CreditCard_Draw", ShowCreditCardDraw},
};

// VoucherId 0 asks for a new voucher. A type with no row here opens nothing. For example, type 4
// calls ShowCashDraw(VoucherId).
void OpenCashBoxVoucher(int VoucherType, int VoucherId) {
    for (const auto& b : kNewVoucherButtons)
        if (b.VoucherType == VoucherType) b.Open(VoucherId);
}

// A database provider set on the floor plan services takes precedence. Otherwise the handle is
// built from the main module's connection and user id. With neither, it throws. EditVoucher uses
// it to load a bill.
TTableDb SessionTableDb() {
    if (FloorPlanServices().Db) return FloorPlanServices().Db();
    TUniMainModule* m = GetMainModule();
    if (!m) throw std::runtime_error("No session.");
    return TTableDb{&m->Conn, m->UserInfo.User_id, {}, {}};
}

// Every label made here is 22 pixels high; only the position and width vary.
web::Label* NewLabel(web::Control* parent, const char* name, web::BiText caption, int left, int top, int width) {
    auto* l = new web::Label(parent, name);
    l->SetCaption(std::move(caption));
    l->SetBounds(left, top, width, 22);
    return l;
}

}  // namespace

// The two calculated fields are filled for each record by CalcFields. AfterScroll runs on every
// row change and keeps the edit, print and delete buttons in step with the current row.
TCashBook::TCashBook() : web::Form("CashBook"), Fx("CashBook", "Fx", kCashBookMessages) {
    (void)kRegistered;
    SetCaption(web::BiText("  Cash book", "  يومية الصندوق"));
    SetBounds(0, 0, 980, 620);
    SetFreeOnClose(true);
    SetKeyPreview(false);

    db = std::make_unique<Tx60ADODataSet>();
    db->setName("db");
    db->OwnerName = "CashBook";
    db->addCalculatedField("sVoucherDate", db::FieldType::String, 20);
    db->addCalculatedField("DeletedStatus", db::FieldType::String, 30);
    db->onCalcFields = [this](db::DataSet&) { CalcFields(); };
    db->afterScroll = [this](db::DataSet&) { AfterScroll(); };
    AddDataSet(*db);
    AddMsgHolder(Fx);
    BuildControls();

    OnCreate = [this](web::Form&) { FormCreate(); };
    // BookDate stays 0 until FormCreate sets it, so an activation before that runs no query. Later
    // activations reload the day after work done in a voucher window.
    OnActivate = [this](web::Form&) {
        if (BookDate != 0) LoadCashBookDay();
    };
}

TCashBook::~TCashBook() {
    // The dataset is closed before the unique_ptr frees it.
    if (db) db->close();
}

void TCashBook::BuildControls() {
    TSheetToolBar tools(*this);
    btnPrior = tools.Add("btnPrior", {"Prior", "السابق"});
    btnNext = tools.Add("btnNext", {"Next", "التالي"});
    btnDate = tools.Add("btnDate", {"Date", "التاريخ"});
    btnUser = tools.Add("btnUser", {"User", "الموظف"});
    btnEdit = tools.Add("btnEdit", {"Edit", "تعديل"});
    btnDel = tools.Add("btnDel", {"Delete", "إلغاء"});
    // The new-voucher buttons are created between Delete and Print, in table order, each 86 pixels
    // wide.
    std::array<web::SpeedButton*, 4> newButtons{};
    for (size_t i = 0; i < newButtons.size(); ++i)
        newButtons[i] = tools.Add(kNewVoucherButtons[i].Name, kNewVoucherButtons[i].Caption, 86);
    BtnDeposit = newButtons[0];
    BtnDraw = newButtons[1];
    btnchequeDraw = newButtons[2];
    btnCardDraw = newButtons[3];
    btnPrint = tools.Add("btnPrint", {"Print", "طباعة"});
    btnClose = tools.Add("btnClose", {"Close", "إغلاق"});

    btnPrior->OnClick = [this](web::Control&) { StepDay(-1); };
    btnNext->OnClick = [this](web::Control&) { StepDay(1); };
    // The picked date replaces BookDate before the reload. Any std::exception is dropped here, so
    // a failed load leaves the window open on the new date.
    btnDate->OnClick = [this](web::Control&) {
        PickCalendarDate([this](int Date) {
            BookDate = Date;
            try {
                LoadCashBookDay();
            } catch (const std::exception&) {
            }
        });
    };
    btnUser->OnClick = [this](web::Control&) {
        // The menu is rebuilt on every click, so it lists the users as they are at that moment.
        FillUsersMenu();
        Menu->PopupAt(*btnUser);
    };
    btnEdit->OnClick = [this](web::Control&) { EditVoucher(); };
    btnDel->OnClick = [this](web::Control&) { DeleteVoucher(); };
    for (size_t i = 0; i < newButtons.size(); ++i) {
        const int type = kNewVoucherButtons[i].VoucherType;
        // type is captured by value, so each button keeps its own voucher type.
        newButtons[i]->OnClick = [this, type](web::Control&) { NewCashBoxVoucher(type); };
    }
    btnPrint->OnClick = [this](web::Control&) { Print(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };

    auto* info = new web::Panel(this, "InfoPanel");
    info->SetAlign(web::Align::Top);
    info->SetHeight(32);
    DateName = NewLabel(info, "DateName", "", 8, 5, 420);
    SelectedUser = NewLabel(info, "SelectedUser", "", 440, 5, 300);

    auto* totals = new web::Panel(this, "TotalsPanel");
    totals->SetAlign(web::Align::Bottom);
    totals->SetHeight(176);
    UserName = new web::DBText(totals, "UserName");
    UserName->SetBounds(8, 4, 200, 22);
    UserName->SetDataSet(db.get());
    UserName->SetDataField("User_name");
    xdbText1 = new web::DBText(totals, "xdbText1");
    xdbText1->SetBounds(216, 4, 740, 22);
    xdbText1->SetDataSet(db.get());
    xdbText1->SetDataField("Remarks");

    static const web::BiText kColumns[] = {
        {"Cash", "نقدى"}, {"Checks", "شيكات"}, {"Credit Card", "كروت إئتمان"}, {"Total", "إجمالى"}};
    static const web::BiText kRows[] = {{"Previous Balance", "رصيد سابق"},
                                        {"Current Credit", "إيراد اليوم"},
                                        {"Current Debit", "منصرف اليوم"},
                                        {"Current Balance", "الرصيد الحالي "}};
    static const char* const kSigns[] = {"", "+", "-", "="};
    // These names become the figure labels' names. Print passes each one to the report as a
    // variable, so renaming one changes what the report receives.
    static const char* const kNames[4][4] = {
        {"CashPrevBalance", "ChecksPrevBalance", "CardsPrevBalance", "PrevBalance"},
        {"CashSumCredits", "ChecksSumCredits", "CreditsSumCredits", "SumCredits"},
        {"CashSumDebits", "ChecksSumDebits", "CreditsSumDebits", "SumDebits"},
        {"CurrCash", "CurrChecks", "CurrCredits", "CurrTotal"},
    };
    // Column c sits at x = 190 + 180c; for example the Total column, c = 3, starts at 730. Row r
    // of figures sits at y = 32 + 28(r + 1); for example the current-balance row, r = 3, is at
    // 144. The last row therefore fits inside the 176-pixel totals panel.
    const int top = 32, rowH = 28, firstCol = 190, colW = 180;
    for (int c = 0; c < 4; ++c) {
        web::Label* l = NewLabel(totals, ("lblColumn" + std::to_string(c + 1)).c_str(), kColumns[c],
                                 firstCol + c * colW, top, colW - 8);
        l->SetAlignment(web::TextAlign::Center);
    }
    for (int r = 0; r < 4; ++r) {
        const int y = top + (r + 1) * rowH;
        NewLabel(totals, ("lblSign" + std::to_string(r + 1)).c_str(), kSigns[r], 8, y, 20);
        NewLabel(totals, ("lblRow" + std::to_string(r + 1)).c_str(), kRows[r], 30, y, 150);
        for (int c = 0; c < 4; ++c) {
            web::Label* f = NewLabel(totals, kNames[r][c], "", firstCol + c * colW, y, colW - 8);
            f->SetAlignment(web::TextAlign::Right);
            f->SetColor("#f4f4f4");
            Figures[r][c] = f;
        }
    }

    // Cancelled vouchers stay listed but count nowhere: the status column says so.
    G = NewSheetGrid(*this, *db,
                     {{"sVoucherDate", {"Date", "التاريخ"}, 100},
                      {"VoucherTypeNameE", {"Type", "النوع"}, 150},
                      {"Voucher_id", {"No.", "الرقم"}, 80},
                      {"name_a", {"Customer", "العميل"}, 220},
                      {"Bill_id", {"Bill ID", "رقم الفاتورة"}, 90},
                      {"Order_id", {"Order ID", "رقم الطلب"}, 90},
                      {"Credits", {"Credits", "دائن"}, 110},
                      {"Debits", {"Debits", "مدين"}, 110},
                      {"DeletedStatus", {"Status", "الحالة"}, 90}});
    // btnEdit is enabled only while a row is current, so a double click on an empty grid does
    // nothing.
    G->OnDblClick = [this](web::Control&) {
        if (btnEdit->Enabled()) EditVoucher();
    };
    G->OnKeyDown = [this](web::Control&, web::KeyEvent& key) {
        // Marking the key as handled stops Enter from reaching the grid after it has started the
        // edit.
        if (key.Is("Enter") && btnEdit->Enabled()) {
            key.handled = true;
            EditVoucher();
        }
    };

    Menu = new web::PopupMenu(this, "Menu");
}

void TCashBook::FormCreate() {
    const TUniMainModule* m = GetMainModule();
    // With no main module, or a user id of 0, BookUser stays 0 and the window closes before any
    // query runs. That also means m is non-null past that check.
    BookUser = m ? m->UserInfo.User_id : 0;
    SelectedUser->SetCaption(
        web::BiText(DbLookup("secUsers", "User_name", "User_id = " + std::to_string(BookUser)).toString()));
    PrepareForm(*this);
    if (BookUser == 0) {
        Close();
        return;
    }
    // Column 1 shows the Arabic voucher type name in right-to-left layout and the English one
    // otherwise.
    G->Columns()[1].fieldName = IsRightToLeft() ? "VoucherTypeNameA" : "VoucherTypeNameE";
    int time = 0;
    // Only the date part of the current time is kept, as the yyyymmdd value in BookDate.
    m->NowAsInts(BookDate, time);
    LoadCashBookDay();
}

// The order matters. The query must open before the grid, the button states and the totals read
// from it.
void TCashBook::LoadCashBookDay() {
    try {
        OpenClientQuery(*db, CashBookDaySql(BookDate, BookUser), true);
        ShowMoneyFields(*db, {"Credits", "Debits"});
        G->Invalidate();
        AfterScroll();
        ShowCashBookTotals();
        DateName->SetCaption(DayHeader(BookDate, "  "));
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
}

// The figures are recomputed from the ledger on every call. The rows array lines up the struct's
// four rows with the label rows of Figures in the order previous, credits, debits, current.
void TCashBook::ShowCashBookTotals() {
    const TCashBookTotals t = CashBookTotals(BookDate, BookUser);
    const std::array<const std::array<Money, 4>*, 4> rows{&t.Prev, &t.Credits, &t.Debits, &t.Current};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) Figures[r][c]->SetCaption(web::BiText(CashBookFigure((*rows[r])[c])));
}

void TCashBook::StepDay(int Days) {
    BookDate = IncDayInt(BookDate, Days);
    LoadCashBookDay();
}

// Message 3 of Fx supplies both language forms of the "All Users" caption.
void TCashBook::ShowAllUsersCaption() { SelectedUser->SetCaption(web::BiText(Fx.GetStrE(3), Fx.GetStrA(3))); }

void TCashBook::FillUsersMenu() {
    while (!Menu->Children().empty()) delete Menu->Children().back();
    // The "All users" entry carries Tag 0, which is the same value BookUser uses for every user.
    auto* all = new web::MenuItem(Menu, "mAllUsers", web::BiText(Fx.GetStrE(3), Fx.GetStrA(3)));
    all->Tag = 0;
    all->OnClick = [this](web::Control&) { ChooseUser(0, ""); };
    new web::MenuItem(Menu, "mUsersLine", "-");
    Tx60ADODataSet users;
    users.setName("UsersList");
    // The query keeps users whose user_id and Parent_ID are both above 0. If it fails to open, the
    // menu holds only "All users" and the separator.
    if (!OpenClientQuery(users, "Select * From secUsers Where (user_id > 0)and (Parent_ID>0)", true)) return;
    for (int r = 0; r < users.recordCount(); ++r) {
        const int id = users.valueAt(r, "User_id").toInt();
        const std::string name = users.valueAt(r, "User_name").toString();
        auto* item = new web::MenuItem(Menu, "mUser" + std::to_string(id), web::BiText(name));
        item->Tag = id;
        // id and name are copied into each item's handler, so the local dataset can go out of
        // scope.
        item->OnClick = [this, id, name](web::Control&) { ChooseUser(id, name); };
    }
}

void TCashBook::ChooseUser(int User, const std::string& Caption) {
    BookUser = User;
    // User 0 means all users and shows the message caption. Any other value shows the name chosen
    // from the menu.
    if (User == 0) ShowAllUsersCaption();
    else SelectedUser->SetCaption(web::BiText(Caption));
    LoadCashBookDay();
}

void TCashBook::AfterScroll() {
    const bool row = db->active() && !db->isEmpty();
    btnEdit->SetEnabled(row);
    btnPrint->SetEnabled(row);
    // Cancelled vouchers can still be edited-clicked and printed, but the delete button stays
    // disabled for them.
    btnDel->SetEnabled(row && !(*db)["Deleted"].asBoolean());
}

void TCashBook::CalcFields() {
    std::string text;
    // This runs for every record. It turns the integer voucher date into display text and sets the
    // status column to the word for "cancelled" in the interface language, or leaves it empty.
    IntDateToText((*db)["Voucher_date"].asInteger(), text);
    (*db)["sVoucherDate"].setValue(text);
    (*db)["DeletedStatus"].setValue((*db)["Deleted"].asBoolean() ? LangText("ملغي", "Cancelled") : std::string());
}

void TCashBook::EditVoucher() {
    // A cancelled voucher never opens, even by double click or Enter.
    if (!db->active() || db->isEmpty() || (*db)["Deleted"].asBoolean()) return;
    const int type = (*db)["Voucher_type"].asInteger();
    const char* key = VoucherScreenKey(type);
    // Types without a screen key, and users without the Edit right on that key, get nothing.
    if (!key || !CheckPermission(key, "Edit")) return;
    const int id = (*db)["Voucher_id"].asInteger();
    // Types 0 and 1 open through the bill or order they belong to, not through the cash box table.
    // A bill is loaded from its id before it is handed to the collect or outlay window.
    if (type == 0 || type == 1) {
        const int bill = (*db)["Bill_id"].asInteger(), order = (*db)["Order_id"].asInteger();
        const int cust = (*db)["Cust_id"].asInteger();
        if (bill > 0) {
            TBill b;
            b.GetBillInfo(SessionTableDb(), bill);
            type == 0 ? ShowCollectForBill(b, id) : ShowOutlayForBill(b, id);
        }
        if (order > 0) type == 0 ? ShowCollectForOrder(order, cust, id) : ShowOutlayForOrder(order, cust, id);
    } else {
        OpenCashBoxVoucher(type, id);
    }
    // Only the totals refresh at this point. The listed rows reload when this window is activated
    // again.
    ShowCashBookTotals();
}

void TCashBook::DeleteVoucher() {
    if (!db->active() || db->isEmpty() || (*db)["Deleted"].asBoolean()) return;
    const int type = (*db)["Voucher_type"].asInteger();
    // For types 0 and 1, a negative Bill_id stops the cancel with message 4.
    if ((type == 0 || type == 1) && (*db)["Bill_id"].asInteger() < 0) MsgAndAbort(Fx.GetItem(4), this);
    const char* key = VoucherScreenKey(type);
    // The Delete right is checked only for types that have a screen key.
    if (key && !CheckPermission(key, "Delete")) return;
    // The totals refresh only when the global DeleteVoucher reports success.
    if (::DeleteVoucher(type, (*db)["Voucher_id"].asInteger(), true)) ShowCashBookTotals();
}

void TCashBook::NewCashBoxVoucher(int VoucherType) {
    for (const auto& b : kNewVoucherButtons) {
        if (b.VoucherType != VoucherType) continue;
        // A user without the Add right on the button's screen key is stopped with a message before
        // anything opens.
        if (!CheckPermission(b.ScreenKey, "Add"))
            TranslatedMsgAndAbort("You do not have permission to do this task", this);
        // Id 0 opens the window on a new voucher.
        OpenCashBoxVoucher(VoucherType, 0);
    }
}

void TCashBook::Print() {
    // There is nothing to print without rows. Loading the "CashBook" report can also fail, and
    // that ends the print too.
    if (!db->active() || db->isEmpty()) return;
    report::Report rep;
    if (!LoadReport(rep, "CashBook", -1)) return;
    // The report reads the grid's own dataset under this binding name.
    rep.BindDataset("frxDBDataset1", std::make_shared<report::DataSetSource>(*db));
    rep.SetVariable("DateName", DateName->Caption().Pick(IsRightToLeft()));
    rep.SetVariable("SelectedUser", IsRightToLeft() ? SelectedUser->Caption().ar : SelectedUser->Caption().en);
    for (const auto& row : Figures)
        for (web::Label* f : row) rep.SetVariable(f->Name(), f->Caption().en);
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared);
}

void ShowCashBook() {
    // A user without the Open right gets nothing. If a cash book is already open in the session,
    // it is brought to the front instead of making a second one.
    if (!CheckPermission("Cash_Book", "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    if (web::Form* open = s->FindForm("CashBook")) {
        open->BringToFront();
        return;
    }
    s->NewForm<TCashBook>().Show();
}
