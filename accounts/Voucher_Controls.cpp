/*
 * Shared machinery for every voucher window: free helpers for session access, posting, date and
 * amount conversion, edit binding, the toolbar, keys and printing, and TVoucherWindow, the base
 * form that owns the Vouchers dataset. The window wires the dataset's hooks to its own steps.
 * Inserting or editing checks rights, a new record gets base defaults and then NewRecordDefaults,
 * and posting runs BeforePost and then the subclass's BeforePostKind, leaving AfterPost and
 * CalcKindFields to the subclass. OpenVoucher must follow the setting of VoucherId and IsNew, and
 * Save posts, marks the voucher existing and calls Saved. showing_ is shared with every bound
 * edit, so refreshing the screen never writes back.
 */
#include "accounts/Voucher_Controls.h"

#include <memory>
#include <stdexcept>

#include "complib/Control_Builders.h"
#include "complib/T11_AmountWords.h"
#include "complib/T11_Dates.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/db/DataSet.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/Control.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Table_Db.h"

// Throws when there is no main module, for callers that need one; VoucherSessionUser returns 0
// instead, which makes OnCreate close the window.
TUniMainModule& VoucherSession() {
    TUniMainModule* m = GetMainModule();
    if (!m) throw std::runtime_error("No session.");
    return *m;
}

int VoucherSessionUser() {
    const TUniMainModule* m = GetMainModule();
    return m ? m->UserInfo.User_id : 0;
}

// A MoneyOverflow during the post becomes the caller's refusal (the window's abort with item 2);
// other errors propagate.
void PostVoucher(db::DataSet& DataSet, const std::function<void()>& RefuseAmount) {
    try {
        db::PostScope::post(DataSet);
    } catch (const db::MoneyOverflow&) {
        RefuseAmount();
    }
}

// Stored picks the value last read from the database (oldValue) rather than the edited one; a null
// becomes zero.
db::Money VoucherAmount(const db::DataSet& DataSet, const char* Field, bool Stored) {
    const db::Field& f = DataSet[Field];
    const db::Variant v = Stored ? f.oldValue() : f.value();
    return v.isNull() ? db::Money() : v.toMoney();
}

// Dates are held as integers: an 8-digit value such as 12345678 shows as 1234-56-78, null or 0
// shows empty, and other lengths show the bare digits.
std::string VoucherDateText(const db::Variant& Date) {
    if (Date.isNull() || Date.toInt() == 0) return {};
    const std::string d = std::to_string(Date.toInt());
    return d.size() == 8 ? d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) : d;
}

bool IsVoucherDateField(const std::string& Field) { return Field == "Voucher_date" || Field == "Check_date"; }

// Keeps only the digits, so 1234-56-78 becomes 12345678 again. No digits gives null, and more than
// nine digits gives 0 instead of passing stoi a number that may not fit an int.
db::Variant VoucherDateValue(const std::string& Text) {
    std::string digits;
    for (char c : Text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return db::Variant::null();
    return digits.size() <= 9 ? db::Variant(std::stoi(digits)) : db::Variant(0);
}

// The label takes a 120-pixel column and the edit starts right after it, so Left is the label's
// left edge: Left 310 puts the edit at 430.
web::Edit* NewVoucherRow(web::Control* Parent, web::Label*& Label, const char* LabelName, web::BiText Caption,
                         const char* EditName, int Left, int Top, int Width) {
    Label = NewLabelAt(Parent, LabelName, std::move(Caption), {Left, Top, 120, 22});
    return NewEditAt(Parent, EditName, {Left + 120, Top, Width, 24});
}

void SetAmountChars(web::Edit* Edit) { Edit->SetCharFilter("0123456789."); }

web::Button* NewVoucherDateButton(web::Control* Parent, const char* Name, const std::string& Field, int Left, int Top) {
    auto* b = NewButtonAt(Parent, Name, "...", {Left, Top, 30, 24});
    b->SetBindingHint("0|" + Field);
    return b;
}

void RefuseTransferVoucher(web::Form* Form) {
    MsgAndAbort(LangText("هذا السند جزء من تحويل نقدية ولا يعدل من هنا.",
                         "This voucher is part of a cash transfer and is not changed here."),
                Form);
}

// Cancelling with afterCancel attached would run the window's handler, which closes a new
// voucher's window or reshows the record. So the handler is detached for the cancel and restored
// afterwards, even when cancel throws.
void CloseDiscarding(db::DataSet& DataSet) {
    if (DataSet.inEditMode()) {
        db::DataSet::Event afterCancel = std::move(DataSet.afterCancel);
        DataSet.afterCancel = nullptr;
        try {
            DataSet.cancel();
        } catch (...) {
            DataSet.afterCancel = std::move(afterCancel);
            throw;
        }
        DataSet.afterCancel = std::move(afterCancel);
    }
    DataSet.close();
}

// Meant for the destructor: accepts null and swallows every error.
void CloseDiscardingQuietly(db::DataSet* DataSet) noexcept {
    try {
        if (DataSet) CloseDiscarding(*DataSet);
    } catch (...) {
    }
}

// Four 130-pixel speed buttons at 134-pixel steps. DiscardKey is set to the same z and x keys that
// HandleVoucherKey uses for cancel and close.
TVoucherToolBar NewVoucherToolBar(web::Form* Form, int Width, const TVoucherActions& Clicks) {
    auto* tools = new web::Panel(Form, "ToolPanel");
    tools->SetBounds(0, 0, Width, 38);
    tools->SetAlign(web::Align::Top);
    auto tool = [tools](const char* Name, web::BiText Caption, int Left) {
        return NewSpeedButtonAt(tools, Name, std::move(Caption), {Left, 4, 130, 30});
    };
    const TVoucherToolBar bar{tool("btnSave_db", {"Save [F12]", "حفظ [F12]"}, 4),
                              tool("btnCancel_db", {"Cancel [Ctrl+Z]", "إلغاء [Ctrl+Z]"}, 138),
                              tool("btnPrint_db", {"Print[F10]", "طباعة [F10]"}, 272),
                              tool("btnClose", {"Close", "إغلاق"}, 406)};
    // Each handler copies its action, so the TVoucherActions argument need not outlive this call.
    bar.Save->OnClick = [f = Clicks.Save](web::Control&) { f(); };
    bar.Cancel->OnClick = [f = Clicks.Cancel](web::Control&) { f(); };
    bar.Print->OnClick = [f = Clicks.Print](web::Control&) { f(); };
    bar.Close->OnClick = [f = Clicks.Close](web::Control&) { f(); };
    Form->WorksOverRefusal(bar.Cancel);
    Form->WorksOverRefusal(bar.Close);
    Form->DiscardKey = IsVoucherDiscardKey;
    return bar;
}

// The handler captures DataSet and Showing by reference, so both must outlive the edit; the window
// passes its own db and showing_. Changes made while showing, in read-only edits or with the
// dataset closed are ignored. Unparsable non-empty text in a currency field is refused with
// AmountRefusal's text, an empty edit clears a non-string field, and date fields go through
// VoucherDateValue.
void BindVoucherEdit(web::Edit* Edit, db::DataSet& DataSet, const char* Field, bool IsDate, const bool& Showing,
                     std::function<std::string()> AmountRefusal) {
    Edit->SetBindingHint(Field);
    Edit->OnChange = [Edit, &DataSet, Field, IsDate, &Showing,
                      AmountRefusal = std::move(AmountRefusal)](web::Control&) {
        if (Showing || Edit->ReadOnly() || !DataSet.active()) return;
        db::Field& f = DataSet[Field];
        if (f.type() == db::FieldType::Currency && !Edit->Text().empty() && !db::Money::parse(Edit->Text()))
            RefuseTypedText(*Edit, AmountRefusal(), Edit->OwnerForm());
        DataSet.edit();
        if (IsDate) f.setValue(VoucherDateValue(Edit->Text()));
        else if (Edit->Text().empty() && f.type() != db::FieldType::String) f.clear();
        else f.setEditText(Edit->Text());
    };
}

std::string VoucherAmountInWords(const db::DataSet& DataSet) {
    const db::Money credits = DataSet["Credits"].isNull() ? db::Money() : DataSet["Credits"].asCurrency();
    const db::Money debits = DataSet["Debits"].isNull() ? db::Money() : DataSet["Debits"].asCurrency();
    // Equal credits and debits, as in a new record with both 0, give no words. Otherwise the
    // non-zero side is spelled, credits when both are set.
    if (credits == debits) return {};
    const db::Money amount = credits == db::Money() ? debits : credits;
    return LangText(AmountToArabicWords(kDefaultCurrencyNames, amount), AmountToEnglishWords(amount));
}

void PickVoucherDate(db::DataSet& DataSet, const std::string& Field, std::function<void()> Done) {
    // The callback holds the dataset by reference and does nothing if the dataset has closed or is
    // empty by the time a date is picked; Done then refreshes the screen.
    PickCalendarDate([&DataSet, Field, Done = std::move(Done)](int Date) {
        if (!DataSet.active() || DataSet.isEmpty()) return;
        DataSet.edit();
        DataSet[Field].setValue(Date);
        Done();
    });
}

bool IsVoucherDiscardKey(const web::KeyEvent& Key) { return Key.IsAnyCase("z", true) || Key.IsAnyCase("x", true); }

void HandleVoucherKey(web::KeyEvent& Key, const db::DataSet& DataSet, const TVoucherActions& Actions) {
    // F10 saves a pending edit before printing, so a failed save aborts before the print and a
    // successful one prints the saved row; F12 only saves.
    if (Key.Is("F10")) {
        Key.handled = true;
        if (DataSet.active() && DataSet.inEditMode()) Actions.Save();
        Actions.Print();
    } else if (Key.Is("F12")) {
        Key.handled = true;
        Actions.Save();
    } else if (Key.IsAnyCase("z", true)) {
        Key.handled = true;
        Actions.Cancel();
    } else if (Key.IsAnyCase("x", true)) {
        Key.handled = true;
        Actions.Close();
    }
}

void PrintVoucher(db::DataSet& DataSet, const std::string& Report) {
    report::Report r;
    // Returns without printing when LoadReport fails; otherwise the dataset is bound under the
    // name db and printed as a receipt.
    if (!LoadReport(r, Report, -1)) return;
    r.BindDataset("db", std::make_shared<report::DataSetSource>(DataSet));
    report::PreparedReport prepared = r.Prepare();
    PrintReceipt(prepared);
}

// ------------------------------------------------------------------ the window

TVoucherWindow::TVoucherWindow(const TVoucherWindowKind& K, TLayout Layout)
    : web::Form(K.FormName), WindowKind(K), Fx(K.FormName, "Fx", K.Messages) {
    SetCaption(K.Caption);
    SetBounds(0, 0, Layout.Width, Layout.Height);
    SetKeyPreview(true);

    // The dataset is created before any edit because the edits bind to it; its calculated fields
    // are added before it is ever opened.
    db = std::make_unique<Tx60ADODataSet>();
    db->setName("db");
    db->OwnerName = K.FormName;
    for (const char* f : {"AmountInWord", "UserName"}) db->addCalculatedField(f, db::FieldType::String, 250);
    db->addCalculatedField("DeletedStatus", db::FieldType::String, 50);
    // Rights are checked on entering insert or edit, and again in BeforePost when the row is
    // written.
    db->beforeInsert = [this](db::DataSet&) { RequireRight("Add"); };
    db->beforeEdit = [this](db::DataSet&) { RequireRight("Edit"); };
    db->onNewRecord = [this](db::DataSet&) { NewRecord(); };
    db->beforePost = [this](db::DataSet&) { BeforePost(); };
    db->afterPost = [this](db::DataSet&) { AfterPost(); };
    db->onCalcFields = [this](db::DataSet&) { CalcFields(); };
    // After a cancel, the buttons are updated first; then an abandoned new voucher resets
    // VoucherId to -1 and closes, while an existing one is reshown.
    db->afterCancel = [this](db::DataSet&) {
        UpdateActionButtons(*this);
        if (IsNew) {
            VoucherId = -1;
            Close();  // an abandoned new voucher: nothing was written
            return;
        }
        if (!Closing()) ShowRecord();  // a window going away reads nothing
    };
    db->afterEdit = [this](db::DataSet&) { UpdateActionButtons(*this); };
    db->afterInsert = [this](db::DataSet&) { UpdateActionButtons(*this); };
    AddDataSet(*db);
    AddMsgHolder(Fx);

    // The edits are bound to the dataset's fields, so they come after it.
    const TVoucherToolBar tools = NewVoucherToolBar(this, Layout.Width,
                                                    {.Save = [this] { Save(); },
                                                     .Cancel = [this] { CancelEdit(); },
                                                     .Print = [this] { Print(); },
                                                     .Close = [this] { CloseWindow(); }});
    btnSave_db = tools.Save;
    btnCancel_db = tools.Cancel;
    btnPrint_db = tools.Print;
    btnClose = tools.Close;
    DataPanel = new web::Panel(this, "DataPanel");
    DataPanel->SetBounds(0, 40, Layout.Width, Layout.PanelHeight);

    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        // With no logged-in user (id 0), the window closes as soon as it is created.
        if (VoucherSessionUser() == 0) Close();
    };
    // A cheque or card voucher closes once saved (and printed): nothing more to print then.
    OnKeyDown = [this](web::Control&, web::KeyEvent& key) {
        HandleVoucherKey(key, *db,
                         {.Save = [this] { Save(); },
                          .Cancel = [this] { CancelEdit(); },
                          .Print =
                              [this] {
                                  if (Showing()) Print();
                              },
                          .Close = [this] { CloseWindow(); }});
    };
}

TVoucherWindow::~TVoucherWindow() {
    CloseDiscardingQuietly(db.get());  // a closed window keeps nothing unsaved
}

void TVoucherWindow::AddVoucherIdRow(int Left, int Top) {
    xVoucher_id = NewVoucherRow(DataPanel, lblVoucher_id, "lblVoucher_id", {"Voucher no.:", "رقم السند :"},
                                "xVoucher_id", Left, Top, 120);
}

void TVoucherWindow::AddDateRow(int Top) {
    xVoucher_date =
        NewVoucherRow(DataPanel, lblDate, "lblDate", {"Date :", "التاريخ :"}, "xVoucher_date", 10, Top, 120);
    btn_Voucher_date = NewVoucherDateButton(DataPanel, "btn_Voucher_date", "Voucher_date", 254, Top);
}

void TVoucherWindow::AddAmountRow(int Top, const char* ArabicCaption) {
    xAmount = NewVoucherRow(DataPanel, lblAmount, "lblAmount", {"Amount :", ArabicCaption}, WindowKind.AmountEdit(), 10,
                            Top, 120);
    SetAmountChars(xAmount);
}

void TVoucherWindow::AddRemarksRow(int Top, int Width) {
    xRemarks =
        NewVoucherRow(DataPanel, lblRemarks, "lblRemarks", {"Remarks :", "بيـــان :"}, "xRemarks", 10, Top, Width);
}

// Must run after all the base rows exist, since it binds them. xDeletedStatus is placed on the
// form itself, not on the data panel.
void TVoucherWindow::FinishLayout(int DeletedTop) {
    xDeletedStatus = new web::Label(this, "xDeletedStatus");
    xDeletedStatus->SetBounds(10, DeletedTop, 400, 22);
    BindEdit(xVoucher_id, "Voucher_id");
    BindEdit(xVoucher_date, "Voucher_date");
    BindEdit(xAmount, WindowKind.AmountField());
    BindEdit(xRemarks, "Remarks");
    xVoucher_id->SetReadOnly(true);
    xRemarks->SetMaxLength(100);
    btn_Voucher_date->OnClick = [this](web::Control&) { PickDate("Voucher_date"); };
}

void TVoucherWindow::BindEdit(web::Edit* Edit, const char* Field) {
    // Every binding shares showing_ and refuses a bad amount with item 2.
    BindVoucherEdit(Edit, *db, Field, IsVoucherDateField(Field), showing_, [this] { return Msg(2); });
}

void TVoucherWindow::RequireRight(const char* Action) {
    // Checked against the kind's screen key, so collect and outlay rights are held separately.
    if (!CheckPermission(WindowKind.ScreenKey, Action))
        TranslatedMsgAndAbort("You do not have permission to do this task", this);
}

std::string TVoucherWindow::Msg(int Item) const { return Fx.GetItem(Item); }

db::Money TVoucherWindow::Amount(bool Stored) const { return VoucherAmount(*db, WindowKind.AmountField(), Stored); }

void TVoucherWindow::PickDate(const char* Field) {
    PickVoucherDate(*db, Field, [this] { ShowRecord(); });
}

// BeforeOpen runs first so a subclass can refresh what its defaults read, and any pending edit is
// discarded without the afterCancel handler. The voucher type and id are formatted into the query.
// A new voucher's row is inserted at once, which fires beforeInsert (the Add right) and
// onNewRecord. Errors other than EAbort are shown and leave the screen as it was.
void TVoucherWindow::OpenVoucher() {
    BeforeOpen();
    CloseDiscarding(*db);
    try {
        db->setConnection(VoucherSession().Conn.Connection());
        db->setCommandText("Select * From Vouchers Where (Voucher_type = " + std::to_string(WindowKind.VoucherType) +
                           ") And (Voucher_id = " + std::to_string(VoucherId) + ")");
        db->setReadOnly(false);
        db->open();
        if (IsNew) db->insert();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e, Name() + ": "), this);
        return;
    }
    // A stored deleted voucher gets a disabled data panel, so it can only be viewed.
    DataPanel->SetEnabled(!(db->findField("Deleted") && !db->isEmpty() && (*db)["Deleted"].asBoolean()));
    ShowRecord();
    UpdateActionButtons(*this);
}

void TVoucherWindow::NewRecord() {
    const TDateTimeInts now = NowAsDateTimeInts();
    db::DataSet& d = *db;
    d["Voucher_type"].setValue(WindowKind.VoucherType);
    // Only for display: BeforePost replaces it with the next number taken when the insert is
    // posted.
    d["Voucher_id"].setValue(
        DbNextID("Vouchers", "Voucher_id", "Voucher_type=" + std::to_string(WindowKind.VoucherType)).toInt());
    d["Voucher_date"].setValue(now.Date);
    d["Voucher_time"].setValue(now.Time);
    d["Debits"].setValue(db::Money());
    d["Credits"].setValue(db::Money());
    d["Pay_method"].setValue(0);
    d["User_id"].setValue(VoucherSessionUser());
    d["Deleted"].setValue(false);
    d["Is_Transfer"].setValue(false);
    NewRecordDefaults(d);
}

void TVoucherWindow::BeforePost() {
    db::DataSet& d = *db;
    const bool inserting = d.state() == db::DataSetState::Insert;
    // The rights again where the voucher is written: a payment is a new voucher.
    RequireRight(inserting ? "Add" : "Edit");
    // A transfer half is changed only with its transfer; a cancelled voucher counts nowhere.
    if (d["Is_Transfer"].asBoolean()) RefuseTransferVoucher(this);
    if (d["Deleted"].asBoolean()) MsgAndAbort(Msg(1), this);
    if (WindowKind.DateMessage != 0 && !IsValidDateInt(d["Voucher_date"].asInteger()))
        MsgAndAbort(Msg(WindowKind.DateMessage), this);
    // The amount must be above zero; 0 and negative amounts are refused with item 2.
    if (Amount(false) <= db::Money()) MsgAndAbort(Msg(2), this);
    // The ledgers are kept by month: a voucher without a real date could not be posted.
    if (!IsValidDateInt(d["Voucher_date"].asInteger())) MsgAndAbort(InvalidDateMessage(), this);
    // An insert is renumbered here, at post time, replacing the number NewRecord showed.
    if (inserting)
        d["Voucher_id"].setValue(
            DbNextID("Vouchers", "Voucher_id", "Voucher_type=" + std::to_string(WindowKind.VoucherType)).toInt());
    BeforePostKind(d, inserting);
}

void TVoucherWindow::CalcFields() {
    db::DataSet& d = *db;
    d["DeletedStatus"].setValue(d["Deleted"].asBoolean() ? Msg(1) : std::string());
    CalcKindFields(d);
    d["AmountInWord"].setValue(VoucherAmountInWords(d));
    const TUniMainModule* m = GetMainModule();
    // UserName is the current session user's name, not the name of the voucher's stored User_id.
    d["UserName"].setValue(m ? m->UserInfo.User_name : std::string());
}

// Does nothing unless a row is being inserted or edited. A post that aborts throws out before
// VoucherId and IsNew change, so a failed new voucher stays new.
void TVoucherWindow::Save() {
    if (!db->active() || !db->inEditMode()) return;
    // An amount that would take a balance or a total beyond what any amount can hold is refused.
    PostVoucher(*db, [this] { MsgAndAbort(Msg(2), this); });
    // Committed: the saved voucher is an existing one.
    VoucherId = (*db)["Voucher_id"].asInteger();
    IsNew = false;
    UpdateActionButtons(*this);
    Saved();
}

void TVoucherWindow::CancelEdit() {
    if (db->active() && db->inEditMode()) db->cancel();
}

// Printing needs a stored row with no pending edit.
bool TVoucherWindow::CanPrint() const { return db->active() && !db->isEmpty() && !db->inEditMode(); }

void TVoucherWindow::Print() {
    if (CanPrint()) PrintVoucher(*db, WindowKind.Report);
}
