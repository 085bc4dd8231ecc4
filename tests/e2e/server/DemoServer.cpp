// A test-only page for the browser tests: an edit, buttons, a confirmation, a blocking
// question, a modal dialog, menus, the common input controls and a language switch.
// Usage: web_demo_server --app <program folder> [--port N] [--arabic]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/Prompt.h"
#include "platform/web/Buttons.h"
#include "platform/web/Dialogs.h"
#include "platform/web/Inputs.h"
#include "platform/web/Menus.h"
#include "platform/web/PageControl.h"
#include "platform/web/Server.h"
#include "platform/web/StdControls.h"
#include "tests/e2e/server/DemoMain.h"

using namespace web;

namespace {

// Atomic because it is read by handlers and the start hook and flipped by the language button.
std::atomic<bool> g_arabic{false};
// Set while a handler stands for one that asks inside a save: its question has a time limit.
std::atomic<bool> g_inSave{false};

// A Yes/No question the handler waits on, in the page's language.
int Ask(const char* arabic, const char* english) {
    // Text and caption follow g_arabic at the moment of the call. AskBlocking holds the calling
    // handler until the question is answered, and callers compare the result with os::kAnswerYes.
    os::BoxRequest q;
    q.caption = g_arabic ? "تنبيه" : "Alert";
    q.text = g_arabic ? arabic : english;
    q.icon = os::BoxIcon::Question;
    q.buttons = os::BoxButtons::YesNo;
    q.rightToLeft = g_arabic;
    return os::CurrentPromptHost()->AskBlocking(q);
}

// OK closes the dialog with mrOk and Cancel with mrCancel. OpenDialog's callback receives that
// result.
class NameDialog : public Form {
public:
    NameDialog() : Form("NameDialog") {
        SetCaption({"Enter a name", "أدخل اسما"});
        SetBounds(0, 0, 340, 130);
        // The minimum size equals the starting bounds, so the dialog can be enlarged but not
        // shrunk below them.
        SetMinSize(340, 130);
        lbl->SetCaption({"Name", "الاسم"});
        lbl->SetBounds(16, 20, 80, 22);
        edit->SetBounds(100, 18, 220, 26);
        ok->SetCaption({"OK", "موافق"});
        ok->SetBounds(150, 80, 80, 30);
        ok->SetModalResult(mrOk);
        ok->SetDefault(true);
        cancel->SetCaption({"Cancel", "إلغاء"});
        cancel->SetBounds(240, 80, 80, 30);
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
    }
    Label* lbl = new Label(this, "lblDlgName");
    Edit* edit = new Edit(this, "edDlgName");
    Button* ok = new Button(this, "btnDlgOk");
    Button* cancel = new Button(this, "btnDlgCancel");
};

// The page form. Child controls are created by the member initializers, with status and body as
// parents where given, before the constructor lays them out.
class DemoForm : public Form {
public:
    DemoForm() : Form("DemoForm") {
        SetPosition(FormPosition::Page);
        SetCaption({"Web demo", "عرض الويب"});
        menu->SetAlign(Align::Top);
        menu->SetHeight(28);
        auto* file = new MenuItem(menu, "mFile", {"File", "ملف"});
        auto* open = new MenuItem(file, "mOpenDialog", {"Open dialog", "فتح نافذة"});
        open->SetShortCut("F9");
        open->OnClick = [this](Control&) { OpenDialog(); };
        new MenuItem(file, "mSep", BiText("-"));
        auto* more = new MenuItem(file, "mMore", {"More", "المزيد"});
        // The hidden and the disabled item sit under More, inside File.
        auto* hidden = new MenuItem(more, "mHidden", {"Hidden item", "عنصر مخفي"});
        hidden->SetVisible(false);
        auto* dis = new MenuItem(more, "mDisabled", {"Disabled item", "عنصر معطل"});
        dis->SetEnabled(false);

        header->SetAlign(Align::Top);
        header->SetHeight(44);
        header->SetStyleClass("caption");
        header->SetCaption({"Customer card", "بطاقة العميل"});
        header->SetAlignment(TextAlign::Left);

        status->SetAlign(Align::Bottom);
        status->SetHeight(28);
        status->SetStyleClass("toolbar");
        lblResult->SetBounds(10, 5, 400, 20);

        toolbar->SetAlign(Align::Top);
        toolbar->SetHeight(40);
        toolbar->SetStyleClass("toolbar");
        toolbar->SetBorder(false);
        // Each row holds a button name, a glyph path and a hint, and the loop below turns each row
        // into one speed button.
        const char* tools[][3] = {{"btnAdd", "/imgs/add.bmp", "Add"},
                                  {"btnSave", "/imgs/save.bmp", "Save"},
                                  {"btnDel", "/imgs/Delete2.bmp", "Delete"},
                                  {"btnPrint", "/imgs/Print.bmp", "Print"}};
        // Each button is 34 wide and tx advances by 38, leaving a 4-pixel gap. The four buttons
        // start at x 6, 44, 82 and 120.
        int tx = 6;
        for (auto& t : tools) {
            auto* b = new SpeedButton(toolbar, t[0]);
            b->SetGlyph(t[1]);
            b->SetHint(BiText(t[2]));
            b->SetBounds(tx, 4, 34, 32);
            tx += 38;
        }

        // A room plan: its tiles keep their places in both directions.
        plan->SetBounds(20, 290, 320, 110);
        plan->SetMirrorChildren(false);
        // Three tiles are placed at x 12, 112 and 212, each with its number in a label 80 pixels
        // down. Only the middle one (i == 1) takes its icon from the Busy folder, for example
        // ".../Busy/Table_02.ico".
        for (int i = 0; i < 3; ++i) {
            auto* tile = new Image(plan, "tile" + std::to_string(i + 1));
            tile->SetUrl("/files/Graphics/" + std::string(i == 1 ? "Busy" : "Normal") + "/Table_0" +
                         std::to_string(i + 1) + ".ico");
            tile->SetBounds(12 + i * 100, 12, 64, 64);
            tile->SetProportional(true);
            auto* cap = new Label(plan, "lblTile" + std::to_string(i + 1));
            cap->SetCaption(std::to_string(i + 1));
            cap->SetBounds(12 + i * 100, 80, 64, 18);
            cap->SetAutoSize(false);
            cap->SetAlignment(TextAlign::Center);
        }

        // Client alignment fills whatever the top and bottom panels leave.
        body->SetAlign(Align::Client);
        body->SetBorder(false);
        lblName->SetCaption({"Name", "الاسم"});
        lblName->SetBounds(20, 22, 90, 22);
        edName->SetBounds(120, 18, 240, 28);
        edName->SetMaxLength(30);
        edName->SetEmptyText({"Customer name", "اسم العميل"});
        lblPhone->SetCaption({"Phone", "الهاتف"});
        lblPhone->SetBounds(20, 62, 90, 22);
        edPhone->SetBounds(120, 58, 240, 28);
        edPhone->SetCharFilter("0123456789+");
        btnGreet->SetCaption({"Greet", "ترحيب"});
        btnGreet->SetBounds(380, 18, 110, 30);
        btnGreet->SetDefault(true);
        btnGreet->OnClick = [this](Control&) {
            // The greeting prefix follows g_arabic when clicked, not when the form was built.
            lblGreeting->SetCaption(std::string(g_arabic ? "أهلا، " : "Hello, ") + edName->Text());
            lblResult->SetCaption("Greeted");
        };
        edName->OnChange = [this](Control&) { lblResult->SetCaption("Typed: " + edName->Text()); };
        lblGreeting->SetBounds(380, 62, 300, 22);
        lblGreeting->SetFont({.size = 15, .bold = true, .color = "#2c5d8f"});

        chkVip->SetCaption({"Regular customer", "عميل دائم"});
        chkVip->SetBounds(120, 100, 240, 24);
        rgPay->SetCaption({"Payment", "الدفع"});
        rgPay->SetItems({{"Cash", "نقدا"}, {"Card", "بطاقة"}, {"Cheque", "شيك"}});
        // Cash is preselected. With 3 columns, the three choices sit in one row.
        rgPay->SetItemIndex(0);
        rgPay->SetColumns(3);
        rgPay->SetBounds(120, 130, 370, 56);
        cbCity->SetItems({{"Riyadh", "الرياض"}, {"Jeddah", "جدة"}, {"Dammam", "الدمام"}});
        cbCity->SetItemIndex(1);
        cbCity->SetBounds(120, 196, 240, 28);

        pages->SetBounds(520, 18, 320, 200);
        auto* p1 = new TabSheet(pages, "tsNotes", {"Notes", "ملاحظات"});
        auto* memo = new Memo(p1, "mmNotes");
        memo->SetAlign(Align::Client);
        auto* p2 = new TabSheet(pages, "tsProgress", {"Progress", "التقدم"});
        auto* bar = new ProgressBar(p2, "pbDay");
        bar->SetBounds(12, 16, 280, 18);
        bar->SetPosition(60);
        auto* p3 = new TabSheet(pages, "tsSecret", {"Secret", "سري"});
        // The third sheet exists but its tab is not shown.
        p3->SetTabVisible(false);

        int x = 20;
        // Captures x by reference, so each call places its button at the current x and then moves
        // x past it by width + 10. The buttons land at x 20, 140, 270, 390, 490 and 590.
        auto place = [&](Button* b, BiText caption, int width) {
            b->SetCaption(std::move(caption));
            b->SetBounds(x, 240, width, 32);
            x += width + 10;
        };
        place(btnDelete, {"Delete", "حذف"}, 110);
        place(btnAsk, {"Close day", "إغلاق اليوم"}, 120);
        place(btnDialog, {"Dialog...", "نافذة..."}, 110);
        place(btnMenu, {"Menu", "قائمة"}, 90);
        place(btnLanguage, {"عربى", "English"}, 90);
        place(btnAskInSave, {"Save day", "حفظ اليوم"}, 110);

        btnDelete->OnClick = [this](Control&) {
            // Non-blocking: the answer arrives in the callback. Only mrYes counts as a delete; any
            // other result shows "Kept".
            ConfirmDlg(
                g_arabic ? "حذف السجل؟" : "Delete the record?",
                [this](int r) { lblResult->SetCaption(r == mrYes ? "Deleted" : "Kept"); }, false);
        };
        btnAsk->OnClick = [this](Control&) {
            int answer = Ask("إغلاق اليوم؟", "Close the day?");
            lblResult->SetCaption(answer == os::kAnswerYes ? "Day closed" : "Day open");
        };
        // The question is asked while g_inSave is set, and the caption becomes "Day saved"
        // whatever the answer.
        btnAskInSave->OnClick = [this](Control&) {
            g_inSave = true;
            struct Out {
                // The guard's destructor clears g_inSave on every way out of the handler,
                // including an exception from Ask.
                ~Out() { g_inSave = false; }
            } out;
            Ask("حفظ اليوم؟", "Save the day?");
            lblResult->SetCaption("Day saved");
        };
        btnDialog->OnClick = [this](Control&) { OpenDialog(); };
        auto* pi = new MenuItem(popup, "mpGreet", {"Greet from menu", "ترحيب من القائمة"});
        pi->OnClick = [this](Control&) { lblResult->SetCaption("Menu chosen"); };
        // The popup menu opens at the Menu button.
        btnMenu->OnClick = [this](Control&) { popup->PopupAt(*btnMenu); };
        btnLanguage->OnClick = [this](Control&) {
            g_arabic = !g_arabic;
            GetSession()->Restart();
        };
    }

    // Shared by the Open dialog menu item (F9) and the Dialog button. Each call creates a new
    // dialog preloaded with the current name.
    void OpenDialog() {
        auto& d = GetSession()->NewForm<NameDialog>();
        d.edit->SetText(edName->Text());
        d.ShowModal([this](Form& sender, int result) {
            auto& dlg = static_cast<NameDialog&>(sender);
            // Only OK copies the dialog's text back into the name edit; both results are reported
            // in the status label.
            if (result == mrOk) edName->SetText(dlg.edit->Text());
            lblResult->SetCaption(result == mrOk ? "Dialog OK" : "Dialog cancelled");
        });
    }

    MainMenu* menu = new MainMenu(this, "MainMenu");
    Panel* header = new Panel(this, "FormCap");
    Panel* status = new Panel(this, "pnlStatus");
    Label* lblResult = new Label(status, "lblResult");
    Panel* toolbar = new Panel(this, "pnlTools");
    Panel* body = new Panel(this, "pnlBody");
    Label* lblName = new Label(body, "lblName");
    Edit* edName = new Edit(body, "edName");
    Label* lblPhone = new Label(body, "lblPhone");
    Edit* edPhone = new Edit(body, "edPhone");
    Button* btnGreet = new Button(body, "btnGreet");
    Label* lblGreeting = new Label(body, "lblGreeting");
    CheckBox* chkVip = new CheckBox(body, "chkVip");
    RadioGroup* rgPay = new RadioGroup(body, "rgPay");
    ComboBox* cbCity = new ComboBox(body, "cbCity");
    PageControl* pages = new PageControl(body, "pcDetails");
    Button* btnDelete = new Button(body, "btnDelete");
    Button* btnAsk = new Button(body, "btnAsk");
    Button* btnDialog = new Button(body, "btnDialog");
    Button* btnMenu = new Button(body, "btnMenu");
    Button* btnLanguage = new Button(body, "btnLanguage");
    Button* btnAskInSave = new Button(body, "btnAskInSave");
    ScrollBox* plan = new ScrollBox(body, "sbPlan");
    PopupMenu* popup = new PopupMenu(this, "pmDemo");
};

}  // namespace

int main(int argc, char** argv) {
    return RunDemoServer(
        argc, argv, "Torvane web demo", [] { g_arabic = true; },
        [](Session& s) {
            s.SetRightToLeft(g_arabic);
            s.GetForm<DemoForm>().Show();
        },
        [](ServerOptions& o) { o.sessions.questionInTransaction = std::chrono::seconds(1); },
        [](SessionManager& m) { m.SetQuestionHook([](Session&) { return g_inSave.load(); }); });
}
