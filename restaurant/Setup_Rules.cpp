/*
 * Shared helpers the setup forms call from their own handlers: a permission check that aborts,
 * trimming of the name pair before a post, the login check at creation, printing through a report
 * template, a row of buttons, a read-only grid and the opening of a list query with its errors
 * caught.
 */
#include "restaurant/Setup_Rules.h"

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "platform/db/DataSet.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

void RequireRight(const std::string& ScreenKey, const std::string& Action) {
    if (!CheckPermission(ScreenKey, Action)) TranslatedMsgAndAbort("You do not have permission to do this task");
}

void ApplyNamePair(db::DataSet& DataSet, const std::string& Message) {
    const std::string a(os::TrimView(DataSet["Name_a"].asString()));
    const std::string e(os::TrimView(DataSet["Name_e"].asString()));
    // The post aborts only when both names trim to empty; e.g. Name_a " " and Name_e "Tea" store
    // "Tea" in both.
    if (a.empty() && e.empty()) MsgAndAbort(Message);
    DataSet["Name_a"].setAsString(a.empty() ? e : a);
    DataSet["Name_e"].setAsString(e.empty() ? a : e);
}

bool PrepareSetupForm(web::Form& Form) {
    const TUniMainModule* m = GetMainModule();
    // A missing main module or a User_id of 0 counts as nobody logged in; the caller then skips
    // building the form's content.
    if (!m || m->UserInfo.User_id == 0) {
        Form.Close();
        return false;
    }
    PrepareForm(Form);
    return true;
}

void PrintSetupList(const std::string& Name, db::DataSet& DataSet) {
    if (!DataSet.active()) return;
    report::Report rep;
    if (!LoadReport(rep, Name, -1)) return;
    rep.BindDataset("db", std::make_shared<report::DataSetSource>(DataSet));
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared);
}

bool ArabicSession() { return SessionIsArabic(); }

TSetupButtonBar::TSetupButtonBar(web::Control* Parent, web::Align Where) {
    Panel = new web::Panel(Parent, Where == web::Align::Bottom ? "pButtonsBottom" : "pButtons");
    Panel->SetAlign(Where);
    Panel->SetHeight(40);
}

web::SpeedButton* TSetupButtonBar::Add(const char* Name, web::BiText Caption, int Width) {
    auto* b = new web::SpeedButton(Panel, Name);
    // Each button sits 5 pixels from the top and 4 pixels after the one before; e.g. two 90-wide
    // buttons land at x 4 and x 98.
    b->SetBounds(left_, 5, Width, 30);
    b->SetCaption(std::move(Caption));
    left_ += Width + 4;
    return b;
}

web::DBGrid* SetupGrid(web::Control* Parent, db::DataSet& DataSet, web::Align Where, int Width) {
    auto* g = new web::DBGrid(Parent, "G");
    g->SetAlign(Where);
    if (Width > 0) g->SetWidth(Width);
    g->SetReadOnly(true);
    g->SetDataSet(&DataSet);
    return g;
}

void OpenSetupList(web::Form& Form, db::DataSet& DataSet, const std::string& SQL) {
    try {
        OpenClientQuery(DataSet, SQL, false);
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), &Form);
    }
    // Runs whether or not the query opened, so the record buttons follow whatever state the
    // dataset ended in.
    UpdateActionButtons(Form);
}
