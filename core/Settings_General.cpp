/*
 * A modal settings form with four tabs: vouchers, desktop, firm information and general. Its
 * constructor builds every control, LoadSettingsControls fills them from a settings record, and Ok
 * copies the session's SetupData, writes the controls into the copy and saves it through
 * SaveSessionSettings. The save is filtered to the fields of the tabs the user may open. LogoPath
 * is the form's own state: an upload or a delete changes only it and the picture, and it reaches
 * the record only on Ok. ShowGeneralSettings is the entry point, and it loads the controls before
 * the form is shown.
 */
#include "core/Settings_General.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>

#include "core/Common_Controls.h"
#include "core/Common_Text.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/SettingsStore.h"
#include "platform/os/Text.h"
#include "platform/picture/Format.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/Dialogs.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Inputs.h"
#include "platform/web/PageControl.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {
// Msg looks up these items by their first number; for example, item 4 is the question asked before
// the logo is removed.
constexpr MsgDef kMsgItems[] = {
    {1, "وقت المراجعة غير صحيح", "Invalid margine value"},
    {2, "وقت التنفيذ غير صحيح", "Invalid autopoll applying time"},
    {3, "يجب اختيار يوم على الاقل", "please choose at least one day"},
    {4, "سيتم إلغاء شعار الشركة.", "The Logo Will be Deleted"},
    {5, " مسار تخزين النسخة الاحتياطية غير صحيح", "Backup Path Not Valid"},
    {6, " عدد النسخ الاحتياطية غير صحيح", " No of Copies is Invalid"},
};
// The table is registered during static initialization; the constructor refers to kMsgRegistered
// so that the variable counts as used.
const bool kMsgRegistered = RegisterMsgTable("TSettingsGeneral.Msg", kMsgItems);
// Each edit is capped at this length so that a typed value never exceeds what the Setting_value
// column holds.
constexpr int kSettingValueSize = 128;  // Settings.Setting_value

// Places the controls of a tab row by row: a caption on the left, the control beside it.
class TRows {
public:
    // The row cursor top_ starts at 12 and grows by each row's step: 32 for an edit, combo or
    // button, and 30 for a check box. For example, rows are placed at 12, 44 and 76. The last
    // control, its label and its step are remembered so that HideLast can take the row back.
    explicit TRows(web::Control* Parent) : parent_(Parent) {}
    // The caption label is named "lb" plus the control's name and sits at x 12; the edit sits
    // beside it at x 200.
    web::Edit* Edit(const char* name, web::BiText caption, int width = 300) {
        Caption(std::string("lb") + name, std::move(caption));
        auto* e = new web::Edit(parent_, name);
        e->SetBounds(200, top_, width, 26);
        e->SetMaxLength(kSettingValueSize);
        return Added(e, 32);
    }
    web::ComboBox* Combo(const char* name, web::BiText caption) {
        Caption(std::string("lb") + name, std::move(caption));
        auto* c = new web::ComboBox(parent_, name);
        c->SetBounds(200, top_, 220, 26);
        return Added(c, 32);
    }
    // A check box carries its own caption, so lastLabel_ is cleared; otherwise HideLast would hide
    // the previous row's label.
    web::CheckBox* Check(const char* name, web::BiText caption) {
        auto* c = new web::CheckBox(parent_, name);
        c->SetCaption(std::move(caption));
        c->SetBounds(12, top_, 320, 24);
        lastLabel_ = nullptr;
        return Added(c, 30);
    }
    web::Button* Button(const char* name, web::BiText caption) {
        // The caption text is used twice: a copy goes to the label and the original to the button
        // itself.
        Caption(std::string("lb") + name, caption);
        auto* b = new web::Button(parent_, name);
        b->SetCaption(std::move(caption));
        b->SetBounds(200, top_, 160, 26);
        return Added(b, 32);
    }
    // A check box with a panel beside it (the panel holds buttons the box enables).
    web::Panel* CheckWithPanel(web::CheckBox*& box, const char* boxName, web::BiText caption, const char* panelName) {
        // The check box has already advanced top_ by 30, so top_ - 32 puts the 34-high panel 2 px
        // above the box. For example, a box at 100 gives a panel spanning 98 to 132. The extra 6
        // px then starts the next row at 136, clear of the panel.
        box = Check(boxName, std::move(caption));
        auto* p = new web::Panel(parent_, panelName);
        p->SetBounds(340, top_ - 32, 180, 34);
        top_ += 6;
        return p;
    }
    // Hides the row just added and gives its place to the next one.
    void HideLast() {
        // Only the control and label of the last Added row are hidden, and top_ moves back by that
        // row's step. The next row then takes the same place; for example, a row at 44 is hidden
        // and the next one is placed at 44.
        if (lastLabel_) lastLabel_->Hide();
        if (last_) last_->Hide();
        top_ -= lastStep_;
    }
    int Top() const { return top_; }

private:
    void Caption(std::string name, web::BiText caption) {
        auto* l = new web::Label(parent_, std::move(name));
        l->SetCaption(std::move(caption));
        l->SetBounds(12, top_ + 4, 185, 22);
        lastLabel_ = l;
    }
    template <class T>
    T* Added(T* c, int step) {
        last_ = c;
        lastStep_ = step;
        top_ += step;
        return c;
    }
    web::Control* parent_;
    web::Control* last_ = nullptr;
    web::Label* lastLabel_ = nullptr;
    int lastStep_ = 0;
    int top_ = 12;
};

// The count is taken before the names are moved into the combo. A stored index outside the printer
// list, such as -1 or 5 when there are three printers, leaves no item selected.
void FillPrinters(web::ComboBox& Combo, int Index) {
    std::vector<web::BiText> names;
    for (const auto& n : report::PrinterNames()) names.emplace_back(n);
    const int count = int(names.size());
    Combo.SetItems(std::move(names));
    Combo.SetItemIndex(Index >= 0 && Index < count ? Index : -1);
}

// A serial start: a whole number above 0, else 1.
int SerialStart(const std::string& Text) {
    // The text is trimmed and parsed as an integer. For example, " 25 " gives 25, while "0", "-3",
    // "abc" or 9999999999 (above INT32_MAX) each give 1.
    long long n = 0;
    return os::ParseInteger(os::Trim(Text), n) && n > 0 && n <= INT32_MAX ? int(n) : 1;
}

// The extension a stored logo gets: the uploaded name's when it names the picture's format,
// else the format's own, so the file is always served as the picture it is.
std::string LogoExtension(const std::string& OriginalName, picture::Format Format) {
    // Extensions are compared without regard to case, and ".JPEG" is also accepted for a JPEG
    // picture. For example, an uploaded "Logo.PNG" keeps its extension only if it matches the
    // detected format's own; a PNG named "logo.gif" gets the format's extension instead.
    const std::string ext = std::filesystem::path(OriginalName).extension().string();
    const std::string own(picture::FormatExtension(Format));
    const std::string upper = os::AsciiUpper(ext);
    if (upper == os::AsciiUpper(own) || (Format == picture::Format::Jpeg && upper == ".JPEG")) return ext;
    return own;
}
}  // namespace

// Tab order follows creation order. OnCreate closes the form again when there is no main module or
// nobody is logged in (User_id 0).
TSettingsGeneral::TSettingsGeneral()
    : web::Form("SettingsGeneral"), Fx("SettingsGeneral", "Fx"), Msg("SettingsGeneral", "Msg", kMsgItems),
      Images(WriteLog) {
    (void)kMsgRegistered;
    AddMsgHolder(Fx);
    AddMsgHolder(Msg);
    SetCaption(web::BiText("  General settings", "خيارات عامة"));
    SetBounds(0, 0, 660, 560);
    SetMinSize(600, 520);
    SetCloseOnEscape(true);

    // The button panel docks to the bottom, and the page control below fills the space that is
    // left.
    auto* bottom = new web::Panel(this, "pButtons");
    bottom->SetAlign(web::Align::Bottom);
    bottom->SetHeight(44);
    btnOk = new web::Button(bottom, "btnOk");
    btnOk->SetCaption(web::BiText("Ok", "موافق"));
    btnOk->SetBounds(12, 6, 110, 32);
    btnCancel = new web::Button(bottom, "btnCancel");
    btnCancel->SetCaption(web::BiText("Cancel", "إلغاء"));
    btnCancel->SetBounds(130, 6, 110, 32);
    // Cancel closes the form through its modal result. Ok has none: btnOkClick sets mrOk itself,
    // and only after the save has returned.
    btnCancel->SetModalResult(web::mrCancel);

    Pgcnr = new web::PageControl(this, "Pgcnr");
    Pgcnr->SetAlign(web::Align::Client);
    Pg_Vouches = new web::TabSheet(Pgcnr, "Pg_Vouches", web::BiText("  Vouchers settings", "  إعدادات السندات"));
    Pg_Desktop = new web::TabSheet(Pgcnr, "Pg_Desktop", web::BiText("  Desktop settings", "  إعدادات سطح المكتب"));
    x1tbshtPage_8 = new web::TabSheet(Pgcnr, "x1tbshtPage_8", web::BiText("  Firm information", "  بيانات المنشأة"));
    Pg__General = new web::TabSheet(Pgcnr, "Pg__General", web::BiText("General", "عام"));

    TRows v(Pg_Vouches);
    // Five footer lines per kind, and only the first line of each kind carries a caption. Edit i
    // maps to AdviseFooter[0][i] for credits and AdviseFooter[1][i] for debits.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "CreditsFooter" + std::to_string(i + 1);
        CreditsFooter[i] = v.Edit(
            name.c_str(), i == 0 ? web::BiText("Credits advice footer :", "تذييل سند القبض :") : web::BiText(""));
    }
    for (int i = 0; i < 5; ++i) {
        const std::string name = "DebitsFooter" + std::to_string(i + 1);
        DebitsFooter[i] =
            v.Edit(name.c_str(), i == 0 ? web::BiText("Debits advice footer :", "تذييل سند الصرف :") : web::BiText(""));
    }
    Numbering1 = v.Edit("Numbering1", web::BiText("Credits advice serial start :", "بداية ترقيم سندات القبض :"), 100);
    Numbering2 = v.Edit("Numbering2", web::BiText("Debits advice serial start :", "بداية ترقيم سندات الصرف :"), 100);
    Numbering3 = v.Edit("Numbering3", web::BiText("Invoices serial start :", "بداية ترقيم الفواتير :"), 100);
    // Digits only, at most 10 of them. Ten digits can still exceed INT32_MAX, and SerialStart
    // turns such a value into 1.
    for (auto* e : {Numbering1, Numbering2, Numbering3}) {
        e->SetCharFilter("0123456789");
        e->SetMaxLength(10);
    }

    TRows d(Pg_Desktop);
    DesktopBackground = d.Button("DesktopBackground", web::BiText("Background :", "الخلفية :"));
    UnitFontInfo = d.Button("UnitFontInfo", web::BiText("Room no. font :", "خط رقم الغرفة :"));
    StatusFontInfo = d.Button("StatusFontInfo", web::BiText("Status bar font :", "خط شريط الحالة :"));
    // Each HideLast hides the row just added: here the status bar font, then each toolbar check
    // box. Only the background and room-number font rows stay visible, and LoadSettingsControls
    // hides the whole tab anyway.
    d.HideLast();
    ActionToolbar = d.Check("ActionToolbar", web::BiText("Show Action Toolbar ", "إظهار شريط الإجراءات"));
    d.HideLast();
    TransActionToolbar = d.Check("TransActionToolbar", web::BiText("Show Transaction Toolbar", "إظهار شريط العمليات"));
    d.HideLast();

    TRows f(x1tbshtPage_8);
    FirmName = f.Edit("FirmName", web::BiText("Firm name :", "اسم المنشأة :"));
    Address = f.Edit("Address", web::BiText("Address :", "العنوان :"));
    Phone = f.Edit("Phone", web::BiText("Phone :", "الهاتف :"));
    Fax = f.Edit("Fax", web::BiText("Fax :", "الفاكس :"));
    // The picture and the logo buttons are placed below the last firm row, using the cursor's
    // current Top.
    img = new web::Image(x1tbshtPage_8, "img");
    img->SetBounds(200, f.Top() + 8, 200, 140);
    img->SetProportional(true);
    img->SetCenter(true);
    btnAdd = new web::Button(x1tbshtPage_8, "btnAdd");
    btnAdd->SetCaption(web::BiText("Add logo", "إضافة شعار"));
    btnAdd->SetBounds(410, f.Top() + 8, 110, 28);
    btnDel = new web::Button(x1tbshtPage_8, "btnDel");
    btnDel->SetCaption(web::BiText("Delete logo", "حذف الشعار"));
    btnDel->SetBounds(410, f.Top() + 42, 110, 28);
    UniFileUpload1 = new web::FileUpload(x1tbshtPage_8, "UniFileUpload1");
    UniFileUpload1->SetTitle(web::BiText("Upload", "تحميل"));
    UniFileUpload1->SetFilter("image/*");
    // Uploads are limited to image types and 10485760 bytes (10 MiB).
    UniFileUpload1->SetMaxAllowedSize(10485760);

    TRows g(Pg__General);
    cbDefaultPrinter = g.Combo("cbDefaultPrinter", web::BiText("Default Printer :", "الطابعة الافتراضية :"));
    cbBarCodePrinter = g.Combo("cbBarCodePrinter", web::BiText("Barcode printer :", "طابعة الباركود :"));
    // The barcode printer row is hidden, but its combo is still filled at load and stored on Ok.
    g.HideLast();
    cbReceiptPrinter = g.Combo("cbReceiptPrinter", web::BiText("Receipts printer :", "طابعة الإيصالات :"));
    chUsetwoReceiptsprinters =
        g.Check("chUsetwoReceiptsprinters", web::BiText("Use two Receipts printers", "استخدام طابعتين للإيصالات"));
    cbReceiptPrinter2 = g.Combo("cbReceiptPrinter2", web::BiText("Receipts printer 2 :", "طابعة الإيصالات 2 :"));
    cbPrintPreview = g.Check("cbPrintPreview", web::BiText("Preview before print", "معاينة قبل الطباعة"));
    pnlinv = g.CheckWithPanel(cbUseReceiptinInv, "cbUseReceiptinInv",
                              web::BiText("Use receipt printer in Invoices", "استخدام طابعة الإيصالات في الفواتير"),
                              "pnlinv");
    pnlorder = g.CheckWithPanel(cbUseReceiptinOrder, "cbUseReceiptinOrder",
                                web::BiText("Use receipt printer in Orders", "استخدام طابعة الإيصالات في الطلبات"),
                                "pnlorder");
    // These buttons sit inside the panels, so enabling or disabling a panel in SyncReceiptControls
    // carries through to its button.
    btnRecieptOption = new web::Button(pnlinv, "btnRecieptOption");
    btnRecieptOption->SetCaption(web::BiText("Settings Invoice", "إعدادات الفاتورة"));
    btnRecieptOption->SetBounds(4, 2, 160, 28);
    btnRecieptOrderSetupOptions = new web::Button(pnlorder, "btnRecieptOrderSetupOptions");
    btnRecieptOrderSetupOptions->SetCaption(web::BiText("Settings Order", "إعدادات الطلب"));
    btnRecieptOrderSetupOptions->SetBounds(4, 2, 160, 28);
    AutomatecPayment = g.Check("AutomatecPayment", web::BiText("Automatic payment for invoice.", "سداد آلي للفاتورة."));
    g.HideLast();
    chShowReceipprinteDialog =
        g.Check("chShowReceipprinteDialog",
                web::BiText("Show Receipt printer  dialog  when print", "إظهار نافذة طابعة الإيصالات عند الطباعة"));
    txtTaxpercentage =
        g.Edit("txtTaxpercentage", web::BiText("Value Added  Tax  percentage :", "نسبة ضريبة القيمة المضافة :"), 80);
    // Up to four characters of digits and dots, such as "15.5". The filter alone still lets "9999"
    // through, so StoreSettingsControls checks the range.
    txtTaxpercentage->SetMaxLength(4);
    txtTaxpercentage->SetCharFilter("0123456789.");
    // The barcode settings button is never shown, though its click handler is still wired below.
    btnBarcodeOption = new web::Button(Pg__General, "btnBarcodeOption");
    btnBarcodeOption->SetCaption(web::BiText("Settings", "إعدادات"));
    btnBarcodeOption->Hide();

    // Clicking any of the three boxes re-applies the enabled states that depend on them.
    for (auto* c : {chUsetwoReceiptsprinters, cbUseReceiptinInv, cbUseReceiptinOrder})
        c->OnClick = [this](web::Control&) { SyncReceiptControls(); };
    btnRecieptOption->OnClick = [](web::Control&) { CallRegisteredProc("RecieptSetupOptions"); };
    btnRecieptOrderSetupOptions->OnClick = [](web::Control&) { CallRegisteredProc("RecieptOrderSetupOptions"); };
    btnBarcodeOption->OnClick = [](web::Control&) { CallRegisteredProc("BarcodeSetupOptions"); };
    btnAdd->OnClick = [this](web::Control&) { UniFileUpload1->Execute(); };
    // The uploaded file's local path and the name the user gave it are passed on to LogoUploaded.
    UniFileUpload1->OnCompleted = [this](web::FileUpload&, const std::filesystem::path& file, const std::string& name) {
        LogoUploaded(file.string(), name);
    };
    btnDel->OnClick = [this](web::Control&) {
        // On Yes, only LogoPath and the picture are cleared. The empty path is stored with the
        // other fields on Ok, and nothing here touches the file on disk.
        web::ConfirmDlg(Msg.GetItem(4), [this](int result) {
            if (result != web::mrYes) return;
            LogoPath.clear();
            img->SetUrl("");
        });
    };
    btnOk->OnClick = [this](web::Control&) { btnOkClick(); };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

// This must run before the form is shown. It sets the LogoPath that Ok later stores and the tab
// visibility that EditableTabs reads back.
void TSettingsGeneral::LoadSettingsControls(const TAppSetupDataRec& Setup) {
    // The desktop values are only carried through: nothing of this system shows them.
    Pg_Desktop->SetTabVisible(false);
    LogoPath = Setup.LogoPath;
    ShowLogo();
    FillPrinters(*cbDefaultPrinter, Setup.DefaultPrinter);
    FillPrinters(*cbBarCodePrinter, Setup.BarCodePrinter);
    FillPrinters(*cbReceiptPrinter, Setup.ReceiptPrinter);
    FillPrinters(*cbReceiptPrinter2, Setup.ReceiptPrinter2);
    chUsetwoReceiptsprinters->SetChecked(Setup.UsetwoReceiptsprinters);
    cbPrintPreview->SetChecked(Setup.PrintPreview);
    cbUseReceiptinInv->SetChecked(Setup.UseReceiptinInv);
    cbUseReceiptinOrder->SetChecked(Setup.UseReceiptinOrd);
    AutomatecPayment->SetChecked(Setup.AutomaticInvoicePayment);
    chShowReceipprinteDialog->SetChecked(Setup.ShowReceipprinteDialog);
    ActionToolbar->SetChecked(Setup.UseActionToolbar);
    TransActionToolbar->SetChecked(Setup.UseTransactionToolbar);
    DesktopBackground->SetHint(web::BiText(Setup.DesktopBackground));
    UnitFontInfo->SetHint(web::BiText(Setup.UnitFontInfo));
    StatusFontInfo->SetHint(web::BiText(Setup.StatusFontInfo));
    FirmName->SetText(Setup.FirmInfo.FirmName);
    Address->SetText(Setup.FirmInfo.Address);
    Phone->SetText(Setup.FirmInfo.Phone);
    Fax->SetText(Setup.FirmInfo.Fax);
    txtTaxpercentage->SetText(Setup.Taxpercentage.toString());
    for (int i = 0; i < 5; ++i) {
        CreditsFooter[i]->SetText(Setup.AdviseFooter[0][i]);
        DebitsFooter[i]->SetText(Setup.AdviseFooter[1][i]);
    }
    Numbering1->SetText(std::to_string(Setup.Numbering[0]));
    Numbering2->SetText(std::to_string(Setup.Numbering[1]));
    Numbering3->SetText(std::to_string(Setup.Numbering[2]));
    // A serial start is fixed once a document of its kind exists.
    SetEditsEnabled({Numbering1}, DbCount("Vouchers", "Voucher_type=0") == 0);
    SetEditsEnabled({Numbering2}, DbCount("Vouchers", "Voucher_type=1") == 0);
    const TUniMainModule* m = GetMainModule();
    // The const_cast is needed because the main module is reached through a const pointer. When
    // table Bills_a does not exist, Numbering3 stays editable.
    const bool invoices =
        m && const_cast<Tx11AdoConnection&>(m->Conn).TableExists("Bills_a") && DbCount("Bills_a", "") != 0;
    SetEditsEnabled({Numbering3}, !invoices);
    SyncReceiptControls();

    // The firm information tab is always shown, so it becomes the active page when the General tab
    // is hidden.
    Pg_Vouches->SetTabVisible(CheckPermission("Settings_Vouchers", "Open"));
    Pg__General->SetTabVisible(CheckPermission("Settings_General", "Open"));
    Pgcnr->SetActivePage(Pg__General->TabVisible() ? Pg__General : x1tbshtPage_8);
}

// Each dependent control is enabled from its box's current state. The handlers call this on every
// click, and LoadSettingsControls calls it once after the boxes are filled.
void TSettingsGeneral::SyncReceiptControls() {
    pnlinv->SetEnabled(cbUseReceiptinInv->Checked());
    pnlorder->SetEnabled(cbUseReceiptinOrder->Checked());
    cbReceiptPrinter2->SetEnabled(chUsetwoReceiptsprinters->Checked());
}

// The picture is read from the program folder's files/ folder, the same folder LogoUploaded copies
// into. Without a main module nothing is shown.
void TSettingsGeneral::ShowLogo() {
    const TUniMainModule* m = GetMainModule();
    if (m) Images.LoadImagesNonTable(*img, LogoPath, m->AppFolder + "files/");
}

// A tab counts as editable only when it is visible and the permission check passes again at the
// moment of saving.
TSettingsGeneral::TTabs TSettingsGeneral::EditableTabs() const {
    // The rights are asked again here: a tab shown at loading is not trusted by itself.
    return {Pg__General->TabVisible() && CheckPermission("Settings_General", "Open"),
            Pg_Vouches->TabVisible() && CheckPermission("Settings_Vouchers", "Open")};
}

// The pointers point into Setup, so this must be the same record that is passed to
// SaveSessionSettings; the filter compares field addresses, not values. The firm fields, LogoPath
// and RestrictCheckInDate are always included.
std::vector<const void*> TSettingsGeneral::EditedFields(TAppSetupDataRec& Setup, TTabs Tabs) {
    // Firm information (with the logo) is every user's; the desktop tab is never shown, so
    // its values are only carried through.
    std::vector<const void*> out = {&Setup.FirmInfo.FirmName, &Setup.FirmInfo.Address, &Setup.FirmInfo.Phone,
                                    &Setup.FirmInfo.Fax,      &Setup.LogoPath,         &Setup.RestrictCheckInDate};
    if (Tabs.General)
        out.insert(out.end(),
                   {&Setup.DefaultPrinter, &Setup.BarCodePrinter, &Setup.ReceiptPrinter, &Setup.ReceiptPrinter2,
                    &Setup.UsetwoReceiptsprinters, &Setup.PrintPreview, &Setup.UseReceiptinInv, &Setup.UseReceiptinOrd,
                    &Setup.AutomaticInvoicePayment, &Setup.ShowReceipprinteDialog, &Setup.Taxpercentage});
    if (Tabs.Vouchers) {
        for (auto& row : Setup.AdviseFooter)
            for (auto& footer : row) out.push_back(&footer);
        for (auto& n : Setup.Numbering) out.push_back(&n);
    }
    return out;
}

// Nothing in Setup changes before the tax check passes, so a refusal leaves the copy as it was.
// Firm data and the logo are stored whatever tabs the user may open.
void TSettingsGeneral::StoreSettingsControls(TAppSetupDataRec& Setup) {
    const TTabs tabs = EditableTabs();
    std::optional<db::Money> tax;
    if (tabs.General) {
        // The VAT percentage is checked first, so that a refusal changes nothing.
        const std::string taxText = os::Trim(txtTaxpercentage->Text());
        // An empty field counts as 0. Values from 0 to 100 inclusive pass; "120" or "1.2.3" aborts
        // through MsgAndAbort.
        tax = db::Money::parse(taxText.empty() ? "0" : taxText);
        if (!tax || *tax < db::Money() || *tax > db::Money::fromInt(100))
            MsgAndAbort(LangText("نسبة الضريبة غير صحيحة", "Invalid tax percentage"), this);
    }
    if (tabs.General) {
        Setup.DefaultPrinter = cbDefaultPrinter->ItemIndex();
        Setup.BarCodePrinter = cbBarCodePrinter->ItemIndex();
        Setup.ReceiptPrinter = cbReceiptPrinter->ItemIndex();
        Setup.ReceiptPrinter2 = cbReceiptPrinter2->ItemIndex();
        Setup.UsetwoReceiptsprinters = chUsetwoReceiptsprinters->Checked();
        Setup.PrintPreview = cbPrintPreview->Checked();
        Setup.UseReceiptinInv = cbUseReceiptinInv->Checked();
        Setup.UseReceiptinOrd = cbUseReceiptinOrder->Checked();
        Setup.AutomaticInvoicePayment = AutomatecPayment->Checked();
        Setup.ShowReceipprinteDialog = chShowReceipprinteDialog->Checked();
        Setup.Taxpercentage = *tax;
    }
    // Every save through this form sets RestrictCheckInDate to true, whatever value was loaded.
    Setup.RestrictCheckInDate = true;
    const std::pair<web::Edit*, std::string*> firm[] = {{FirmName, &Setup.FirmInfo.FirmName},
                                                        {Address, &Setup.FirmInfo.Address},
                                                        {Phone, &Setup.FirmInfo.Phone},
                                                        {Fax, &Setup.FirmInfo.Fax}};
    for (const auto& [edit, field] : firm)
        if (!edit->Text().empty()) *field = edit->Text();  // an emptied edit keeps the stored value
    // LogoPath is copied whether or not it changed; after a delete it is empty.
    Setup.LogoPath = LogoPath;
    if (tabs.Vouchers) {
        for (int i = 0; i < 5; ++i) {
            Setup.AdviseFooter[0][i] = CreditsFooter[i]->Text();
            Setup.AdviseFooter[1][i] = DebitsFooter[i]->Text();
        }
        web::Edit* numbering[] = {Numbering1, Numbering2, Numbering3};
        for (int i = 0; i < 3; ++i) {
            // The normalized value is written back into the edit, so "0" is shown as "1" and the
            // dialog matches what gets saved.
            Setup.Numbering[i] = SerialStart(numbering[i]->Text());
            numbering[i]->SetText(std::to_string(Setup.Numbering[i]));
        }
    }
}

// On failure, SaveSessionSettings ends the action itself, so SetModalResult is reached only after
// the values are stored and the form then closes with mrOk.
void TSettingsGeneral::btnOkClick() {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    const TTabs tabs = EditableTabs();
    // The session takes the values only once they are stored: a save that fails leaves the
    // dialog open with what was typed, and the session as it was.
    TAppSetupDataRec edited = m->SetupData;
    StoreSettingsControls(edited);
    // Only the rows of the tabs the user may see are written: a value another user stored
    // meanwhile for a tab this user does not see stays as it is.
    const std::vector<const void*> fields = EditedFields(edited, tabs);
    SaveSessionSettings(edited, [&](const TSettingRef& ref) {
        // Each reference holds a pointer of one of four types; the visit reduces it to its address
        // so it can be looked up in fields.
        const void* field = std::visit([](auto* p) { return static_cast<const void*>(p); }, ref);
        return std::find(fields.begin(), fields.end(), field) != fields.end();
    });
    SetModalResult(web::mrOk);
}

// The whole file is read so that the format comes from its bytes, not from its name. A file of
// unknown format is ignored without a message.
void TSettingsGeneral::LogoUploaded(const std::string& TempFile, const std::string& OriginalName) {
    const TUniMainModule* m = GetMainModule();
    if (!m) return;
    std::ifstream in(TempFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto format =
        picture::FormatFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (format == picture::Format::Unknown) return;  // the upload control refuses such files first
    const std::filesystem::path folder = m->AppFolder + "files/";
    std::error_code ec;
    // A failure to create the folder is left in ec, and copy_file resets ec when the copy
    // succeeds, so only a failed copy is reported.
    std::filesystem::create_directories(folder, ec);
    // The stored file is named by GuidFileName, with the extension LogoExtension chose. The copy
    // overwrites any file of that name.
    const std::string name = GuidFileName(LogoExtension(OriginalName, format));
    std::filesystem::copy_file(TempFile, folder / name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        ShowMsg(LangText("تعذر حفظ الشعار: ", "The logo could not be stored: ") + ec.message(), this);
        return;
    }
    // LogoPath holds only the name inside files/; it reaches the record only when Ok is pressed.
    LogoPath = name;
    ShowLogo();
}

// If the form is already open it is brought to the front instead of opening a second one.
// Otherwise the controls are loaded from the session's SetupData before the form is shown modally.
void ShowGeneralSettings() {
    web::Session* s = web::CurrentSession();
    if (!s || s->BringFormToFront("SettingsGeneral")) return;
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    auto& f = s->NewForm<TSettingsGeneral>();
    f.LoadSettingsControls(m->SetupData);
    f.ShowModal();
}
