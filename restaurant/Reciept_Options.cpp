/*
 * Runs the receipt options dialog for bills and delivery orders. One form class, set up by a
 * TRecieptKind row, builds its controls in code, fills an in-memory sample bill or order when
 * created and loads the stored width and lines. Preview, Save and Default all go through
 * ApplyReceiptLayout. It checks the typed width, lays out every template file of the kind in
 * memory, stores the settings and only then writes the files. Preview and Save then render the
 * template, loaded again from disk, over the sample tables the form keeps.
 */
#include "restaurant/Reciept_Options.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "complib/T11_Dates.h"
#include "complib/T11_Msg.h"
#include "core/Common_Types.h"
#include "core/DataFrTools.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/Session_Log.h"
#include "core/SettingsStore.h"
#include "core/Top_General.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Reciept_Layout.h"

// Bill dialog: settings in RecieptInfoinv, variables Header1..Footer3 (empty infix), sample rows
// keyed by Bill_id, and no address line laid out.
const TRecieptKind kBillRecieptKind{"RecieptOptions",
                                    "Receipt options",
                                    "خيارات الايصالات",
                                    "RestInvoiceR",
                                    &TAppSetupDataRec::RecieptInfoinv,
                                    "Reciept_Options",
                                    "",
                                    "Bill_id",
                                    false};
// Order dialog: settings in RecieptInfoOrd, variables such as HeaderO1 (infix "O"), sample rows
// keyed by Order_id; Order true also places the mAdress/mAddr memo.
const TRecieptKind kOrderRecieptKind{"RecieptOrderOptions",
                                     "Receipt order options",
                                     "خيارات الايصالات للطلب",
                                     "OrderInvoiceR",
                                     &TAppSetupDataRec::RecieptInfoOrd,
                                     "Reciept_Order_Options",
                                     "O",
                                     "Order_id",
                                     true};

namespace {

// Adds a caption label named "l" + Name to the left of an edit box on row Top; the label sits 4 px
// lower so its text lines up with the edit's. Only the edit is returned.
web::Edit* NewLine(web::Form* Owner, const char* Name, web::BiText Caption, int Top) {
    auto* l = new web::Label(Owner, (std::string("l") + Name).c_str());
    l->SetBounds(12, Top + 4, 120, 22);
    l->SetCaption(std::move(Caption));
    auto* e = new web::Edit(Owner, Name);
    e->SetBounds(136, Top, 360, 26);
    return e;
}

// Every dialog button sits on one row at top 300, 88 px wide; the callers place them from left 12
// in 96 px steps, the last at 408.
web::Button* NewButton(web::Form* Owner, const char* Name, web::BiText Caption, int Left) {
    auto* b = new web::Button(Owner, Name);
    b->SetBounds(Left, 300, 88, 30);
    b->SetCaption(std::move(Caption));
    return b;
}

// A whole number of currency units as a numeric report value, e.g. Amount(40) for the sample total
// of 40.
report::Value Amount(int Units) { return report::Value::Num(db::Money::fromInt(Units)); }

const char* SampleAddress(bool Arabic) { return Arabic ? "شارع النخيل 12" : "12 Palm Street"; }

// The template files of this dialog: the Arabic file and, when there is one, the English.
std::vector<std::filesystem::path> TemplateFiles(const std::string& DataFolder, const char* Name) {
    // For Name "RestInvoiceR" the candidates are Reports/RestInvoiceR.xml, then
    // Reports/RestInvoiceR_e.xml; each is kept only if it exists, so either one alone is enough.
    const std::filesystem::path folder = std::filesystem::path(DataFolder) / "Reports";
    std::vector<std::filesystem::path> files;
    for (const char* suffix : {"", "_e"}) {
        std::filesystem::path f = folder / (std::string(Name) + suffix + ".xml");
        if (std::filesystem::exists(f)) files.push_back(std::move(f));
    }
    // With neither file present the dialog stops with a message naming the path of the base file.
    if (files.empty())
        ShowErrorAndAbort(LangText("لم يمكن تحميل ملف التقرير.", "Can't load report file.") + "\r\n" +
                          (folder / (std::string(Name) + ".xml")).string());
    return files;
}

}  // namespace

// kind_ is a reference, so the kind passed in must outlive the form; the two global kinds do.
TRecieptOptions::TRecieptOptions(const TRecieptKind& Kind) : web::Form(Kind.FormName), kind_(Kind) {
    SetCaption(web::BiText(Kind.CaptionE, Kind.CaptionA));
    SetBounds(0, 0, 520, 380);
    // The width box takes at most four characters and is narrowed to 80 px with a millimetre label
    // after it; headers sit at tops 52, 84, 116 and footers at 164, 196, 228, leaving a gap
    // between the two groups.
    txtRecieptWidth = NewLine(this, "txtRecieptWidth", web::BiText("Receipt Width :", "عرض الايصال :"), 12);
    txtRecieptWidth->SetMaxLength(4);
    txtRecieptWidth->SetBounds(136, 12, 80, 26);
    auto* mm = new web::Label(this, "lMillimetres");
    mm->SetBounds(222, 16, 60, 22);
    mm->SetCaption(web::BiText("mm", "مم"));
    txtHeader1 = NewLine(this, "txtHeader1", web::BiText("Header 1:", "الترويسة 1:"), 52);
    txtHeader2 = NewLine(this, "txtHeader2", web::BiText("Header 2:", "الترويسة 2:"), 84);
    txtHeader3 = NewLine(this, "txtHeader3", web::BiText("Header 3:", "الترويسة 3:"), 116);
    txtFooter1 = NewLine(this, "txtFooter1", web::BiText("Footer 1 :", "التذييل 1 :"), 164);
    txtFooter2 = NewLine(this, "txtFooter2", web::BiText("Footer 2 :", "التذييل 2 :"), 196);
    txtFooter3 = NewLine(this, "txtFooter3", web::BiText("Footer 3 :", "التذييل 3 :"), 228);
    BtnOk = NewButton(this, "BtnOk", web::BiText("Save", "حفظ"), 12);
    btnPreview = NewButton(this, "btnPreview", web::BiText("Preview", "معاينة"), 108);
    btnDefault = NewButton(this, "btnDefault", web::BiText("Default", "افتراضي"), 204);
    btnDesign = NewButton(this, "btnDesign", web::BiText("Design", "تصميم"), 300);
    // There is no template designer in this system yet; the button stays out of sight.
    btnDesign->SetVisible(false);
    btnCancel = NewButton(this, "btnCancel", web::BiText("Cancel", "الغاء"), 408);

    // Preview does not only show: it first rewrites the templates and stores the settings for the
    // typed width, as Save does.
    btnPreview->OnClick = [this](web::Control&) {
        ApplyReceiptLayout();
        PreviewReceipt();
    };
    // Save is the same work as Preview, followed by closing the dialog with mrOk.
    BtnOk->OnClick = [this](web::Control&) {
        ApplyReceiptLayout();
        PreviewReceipt();
        SetModalResult(web::mrOk);
    };
    // Default needs the Edit right; it puts back 80 mm and applies it at once, so templates and
    // settings are rewritten with no preview.
    btnDefault->OnClick = [this](web::Control&) {
        if (!CheckPermission(kind_.ScreenKey, "Edit")) return;
        ResetReceiptWidth();
        ApplyReceiptLayout();
    };
    btnCancel->OnClick = [this](web::Control&) { SetModalResult(web::mrCancel); };
    // The form is closed at once when there is no main module or no signed-in user (User_id 0);
    // otherwise the sample rows and the stored settings are loaded.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) {
            Close();
            return;
        }
        FillSampleReceipt();
    };
}

// Builds the master row and the two item rows the preview binds. The columns follow the kind
// (order or bill); the first column is kind_.KeyField with value 1, so the items join to the
// master row. Amounts are whole units.
void TRecieptOptions::FillSampleReceipt() {
    const TUniMainModule* m = GetMainModule();
    const bool arabic = m && m->RTL();
    const std::string user = m ? m->UserInfo.User_name : std::string();
    const int userId = m ? m->UserInfo.User_id : 0;
    const db::DateTime now = NowDateTime();
    const std::string key = kind_.KeyField;
    const auto no = report::Value::Bool(false);
    // Cust_id 1 is above 0, so both names get a text; CustNameA always takes the Arabic text and
    // CustNameE the English, whatever the session language.
    const auto customer = [](int Cust_id, bool Arabic) {
        return Cust_id > 0 ? report::Value::Text(Arabic ? "عميل 1" : "Customert no 1") : report::Value();
    };
    // Order row: total 40, credits 30, dues 10 and a discount of 10; Paid, Delivered, Voucher_id
    // and Remainder are left null.
    if (kind_.Order) {
        sampleMaster_ = std::make_shared<report::MemoryTable>(
            std::vector<std::string>{key, "Order_date", "Order_time", "Cust_id", "Phone", "Disc", "Ship_addr",
                                     "User_id", "Deleted", "Total_cost", "Credits", "Dues", "Paid", "Delivered",
                                     "Voucher_id", "Remainder", "CustNameA", "CustNameE", "UserName"});
        sampleMaster_->AddRow({report::Value::Integer(1),
                               report::Value::Date(DateToInt(now)),
                               report::Value::Time(TimeToInt(now)),
                               report::Value::Integer(1),
                               report::Value::Text("0500000000"),
                               Amount(10),
                               report::Value::Text(SampleAddress(arabic)),
                               report::Value::Integer(userId),
                               no,
                               Amount(40),
                               Amount(30),
                               Amount(10),
                               {},
                               {},
                               {},
                               {},
                               customer(1, true),
                               customer(1, false),
                               report::Value::Text(user)});
    } else {
        // Bill row for table 1: total 40, credits 30, dues 40 - 30 = 10 and a discount of 10;
        // Order_Type, Rent_id, Notes_id and Voucher_id are null.
        sampleMaster_ = std::make_shared<report::MemoryTable>(std::vector<std::string>{
            key,       "Bill_date",  "Bill_time",  "Cust_id",  "Ship_addr", "Order_Type", "Table_id",
            "Rent_id", "Total_cost", "Paid",       "Notes_id", "User_id",   "IsClosed",   "Disc",
            "Credits", "Dues",       "Voucher_id", "Deleted",  "CustNameA", "CustNameE",  "UserName"});
        sampleMaster_->AddRow({report::Value::Integer(1),
                               report::Value::Date(DateToInt(now)),
                               report::Value::Time(TimeToInt(now)),
                               report::Value::Integer(1),
                               report::Value::Text(SampleAddress(arabic)),
                               {},
                               report::Value::Integer(1),
                               {},
                               Amount(40),
                               no,
                               {},
                               report::Value::Integer(userId),
                               no,
                               Amount(10),
                               Amount(30),
                               Amount(40 - 30),
                               {},
                               no,
                               customer(1, true),
                               customer(1, false),
                               report::Value::Text(user)});
    }
    // Two item lines for key 1. The first is 2 at a rate of 10, priced 20, and the second is 2 at
    // 15, priced 30; Price is Qty times Rate.
    sampleItems_ = std::make_shared<report::MemoryTable>(
        std::vector<std::string>{key, "Item_id", "Notes_id", "Rate", "Qty", "ItemNameA", "ItemNameE", "Price"});
    sampleItems_->AddRow({report::Value::Integer(1), report::Value::Integer(1), report::Value::Integer(1), Amount(10),
                          Amount(2), report::Value::Text("سمك"), report::Value::Text("Fish"), Amount(2 * 10)});
    sampleItems_->AddRow({report::Value::Integer(1), report::Value::Integer(2), report::Value::Integer(1), Amount(15),
                          Amount(2), report::Value::Text("لحم مشوى"), report::Value::Text("meat"), Amount(2 * 15)});
    LoadReceiptSettings();
    txtRecieptWidth->SetFocus();
}

// Calls LoadSettings for the signed-in user before reading SetupData. It then shows the kind's
// TRecieptInfo, picked through the member pointer kind_.Settings. A stored width below
// kMinReceiptWidthMm is shown as it is; WidthTyped refuses it once it is applied.
void TRecieptOptions::LoadReceiptSettings() {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    LoadSettings(m->UserInfo.User_id, 0);
    const TRecieptInfo& info = m->SetupData.*kind_.Settings;
    txtRecieptWidth->SetText(std::to_string(info.rWidth));
    txtHeader1->SetText(info.Header1);
    txtHeader2->SetText(info.Header2);
    txtHeader3->SetText(info.Header3);
    txtFooter1->SetText(info.Footer1);
    txtFooter2->SetText(info.Footer2);
    txtFooter3->SetText(info.Footer3);
}

// Accepts only text that from_chars reads whole as an int of at least kMinReceiptWidthMm. "80"
// gives 80, while "", " 80", "80mm", "-5" and "8" stop with a message. A number past the int range
// fails too, since from_chars reports it as an error.
int TRecieptOptions::WidthTyped() const {
    const std::string& text = txtRecieptWidth->Text();
    int width = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        ShowErrorAndAbort("'" + text + "' " + LangText("ليست قيمة عددية صحيحة", "is not a valid integer value"));
    if (width < kMinReceiptWidthMm)
        ShowErrorAndAbort(LangText("عرض الايصال لا يقل عن ", "The receipt width must be at least ") +
                          std::to_string(kMinReceiptWidthMm) + LangText(" مم.", " mm."));
    return width;
}

// The width is checked before anything is changed. The edits go into a copy of SetupData, and the
// whole copy is handed to SaveSessionSettings.
void TRecieptOptions::SaveReceiptSettings() {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    const int width = WidthTyped();
    TAppSetupDataRec edited = m->SetupData;
    TRecieptInfo& info = edited.*kind_.Settings;
    info.rWidth = width;
    info.Header1 = txtHeader1->Text();
    info.Header2 = txtHeader2->Text();
    info.Header3 = txtHeader3->Text();
    info.Footer1 = txtFooter1->Text();
    info.Footer2 = txtFooter2->Text();
    info.Footer3 = txtFooter3->Text();
    SaveSessionSettings(edited);
}

void TRecieptOptions::ApplyReceiptLayout() {
    const TUniMainModule* m = GetMainModule();
    if (!m) return;
    // The width is checked before any file is read, so a refused width leaves templates and
    // settings as they were.
    const int width = WidthTyped();
    const std::string folder = m->DataFolder;
    // Every file is laid out before anything is written, so a broken one leaves them all as they
    // were; and the settings are stored before the files are written, so a save the database
    // refuses leaves the files as they were too.
    std::vector<std::pair<std::filesystem::path, report::Template>> laidOut;
    try {
        // Each template is loaded, laid out for the kind (Order adds the address line) and kept in
        // memory with its path. The "<class>:<name>" of each visited object is appended to the
        // trace log in the data folder.
        for (std::filesystem::path& file : TemplateFiles(folder, kind_.Template)) {
            report::Template layout = report::Template::LoadFile(file);
            ApplyReceiptLayoutTo(layout, width, kind_.Order,
                                 [&](const std::string& line) { AppendDataLog(folder, kTraceLogName, line); });
            laidOut.emplace_back(std::move(file), std::move(layout));
        }
    } catch (const report::Error& e) {
        ShowErrorAndAbort(e.what());
    }
    SaveReceiptSettings();
    try {
        // Files are written in the order TemplateFiles found them, the base file first.
        for (const auto& [file, layout] : laidOut) layout.SaveFile(file);
    } catch (const report::Error& e) {
        ShowErrorAndAbort(e.what());
    }
}

// Sets six variables from the edit boxes: indexes 0..2 are Header and 3..5 Footer, numbered i % 3
// + 1. With the bill's empty infix they are Header1..Footer3. With the order's infix "O", i = 4
// gives "FooterO2", and the plain Footer2 is set as well.
void TRecieptOptions::SetReceiptVariables(report::Report& Report) const {
    const std::string infix = kind_.VariableInfix;
    const web::Edit* lines[] = {txtHeader1, txtHeader2, txtHeader3, txtFooter1, txtFooter2, txtFooter3};
    for (int i = 0; i < 6; ++i) {
        const std::string n = (i < 3 ? "Header" : "Footer") + std::string(infix) + std::to_string(i % 3 + 1);
        Report.SetVariable(n, lines[i]->Text());
        // The order receipt prints its lines as Header1..Footer3 too: the preview shows them.
        if (!infix.empty())
            Report.SetVariable((i < 3 ? "Header" : "Footer") + std::to_string(i % 3 + 1), lines[i]->Text());
    }
    const TUniMainModule* m = GetMainModule();
    // CasherName is the signed-in user's name, empty when there is no main module.
    Report.SetVariable("CasherName", m ? m->UserInfo.User_name : std::string());
}

// Loads the template again, so the preview shows the layout just written; a template that fails to
// load shows nothing. Its datasets FrDB and frdb2 are bound to the sample master and item tables.
void TRecieptOptions::PreviewReceipt() {
    report::Report rep;
    if (!LoadReport(rep, kind_.Template, -1)) return;
    SetReceiptVariables(rep);
    rep.BindDataset("FrDB", sampleMaster_);
    rep.BindDataset("frdb2", sampleItems_);
    report::PreparedReport prepared;
    try {
        prepared = rep.Prepare();
    } catch (const std::exception&) {
        return;  // a report that cannot be prepared shows nothing
    }
    GetDataFrTools().MyFrxShow(prepared);
}

// 80 mm is the width Default puts back.
void TRecieptOptions::ResetReceiptWidth() { txtRecieptWidth->SetText("80"); }

// Needs the Open right; when the session already has the bill dialog open, it is brought to the
// front instead of opening a second one.
void ShowRecieptOptions() {
    if (!CheckPermission(kBillRecieptKind.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s || s->BringFormToFront(kBillRecieptKind.FormName)) return;
    s->NewForm<TRecieptOptions>().ShowModal();
}
