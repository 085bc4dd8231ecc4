// The application's start-up with a test-only start form in place of the main form: a button
// that prints the template "CoreSample" of the data folder and one that switches the language
// of this client machine. Usage: core_demo_server --app <program folder>
#include <cstring>
#include <string>

#include "app/App_Start.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

namespace {

// A test-only start form. Every control is created in the constructor with the form as its owner,
// and each caption is a BiText pair of English and Arabic text.
class TCoreDemoForm : public web::Form {
public:
    TCoreDemoForm() : web::Form("CoreDemoForm") {
        SetCaption(web::BiText("Core services", "الخدمات الأساسية"));
        SetBounds(0, 0, 420, 150);
        lblLanguage = new web::Label(this, "lblLanguage");
        lblLanguage->SetBounds(16, 16, 380, 20);
        btnPrint = new web::Button(this, "btnPrint");
        btnPrint->SetCaption(web::BiText("Print sample", "طباعة النموذج"));
        btnPrint->SetBounds(16, 60, 160, 32);
        // Does nothing if the report cannot be loaded. Otherwise the report is prepared into a
        // PreparedReport and that result is printed as a receipt.
        btnPrint->OnClick = [](web::Control&) {
            report::Report r;
            if (!LoadReport(r, "CoreSample", -1)) return;
            report::PreparedReport p = r.Prepare();
            PrintReceipt(p);
        };
        btnLanguage = new web::Button(this, "btnLanguage");
        btnLanguage->SetCaption(web::BiText("العربية", "English"));
        btnLanguage->SetBounds(200, 60, 160, 32);
        btnLanguage->OnClick = [](web::Control&) {
            // Passes the negation of RTL(), so each click asks for the direction opposite to the
            // one the session now shows.
            TUniMainModule* m = GetMainModule();
            m->SaveLanguageAndRestart(!m->RTL());
        };
        btnCalendar = new web::Button(this, "btnCalendar");
        btnCalendar->SetCaption(web::BiText("Calendar", "التقويم"));
        btnCalendar->SetBounds(16, 104, 160, 32);
        // Captures this so the close callback can reach lblDate. The callback runs only after a
        // click, and by then the constructor has already created lblDate further down.
        btnCalendar->OnClick = [this](web::Control&) {
            ShowCalendar(
                [this](web::Form& sender, int result) {
                    // Any close result other than mrOk, such as a cancel, leaves the date label
                    // unchanged.
                    if (result != web::mrOk) return;
                    std::string text;
                    // The cast relies on ShowCalendar passing its calendar form, a
                    // TTUniFormCalendar, as the sender. SelectedDate is an integer date that
                    // IntDateToText turns into display text.
                    IntDateToText(static_cast<TTUniFormCalendar&>(sender).SelectedDate, text);
                    lblDate->SetCaption(text);
                },
                false);
        };
        lblDate = new web::Label(this, "lblDate");
        lblDate->SetBounds(200, 110, 160, 20);
        // Runs on every show rather than once, so the caption is rebuilt after a language restart.
        // It reads the session's language choice and the client IP.
        OnShow = [this](web::Form&) {
            const TUniMainModule* m = GetMainModule();
            lblLanguage->SetCaption(m->PickLang("اللغة: العربية", "Language: English") + " (" + m->ClientIP + ")");
        };
    }
    web::Label* lblLanguage;
    web::Button* btnPrint;
    web::Button* btnLanguage;
    web::Button* btnCalendar;
    web::Label* lblDate;
};

}  // namespace

int main(int argc, char** argv) {
    AppStartOptions options;
    // The bound i + 1 < argc makes argv[i + 1] always exist. A trailing "--app" with no value is
    // ignored, and if "--app" appears twice the later folder wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--app") == 0) options.programFolder = argv[i + 1];
    // Runs in place of the main form, with the session's main module. It fills the user and firm
    // data before the demo form is shown.
    options.showMainForm = [](TUniMainModule& m) {
        m.UserInfo.User_id = 1;  // the viewer opens only for a logged-in user
        m.SetupData.FirmInfo.FirmNameE = "Joe's Grill";
        m.Session().GetForm<TCoreDemoForm>().Show();
    };
    // The server's return value becomes the process exit code.
    return RunTorvaneServer(options);
}
