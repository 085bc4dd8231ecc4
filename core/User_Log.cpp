/*
 * Runs the dialog that lists one user's log rows. The constructor lays out a toolbar, a criteria
 * panel with two read-only date edits and their pickers, and a read-only grid bound to DB. UserNo,
 * DateFrom and DateTo are the shared state: SetDate keeps each date and its edit in step, and
 * btnSearchClick reads all three through UserLogSql. Clearing checks the Delete right, asks for a
 * date range, and deletes through the main module's TUserSecurity. Printing loads the template for
 * the session's language and binds DB, so it prints the rows of the last search. ShowUserLog
 * resets both dates and searches before each modal showing.
 */
#include "core/User_Log.h"

#include "complib/T11_Globals.h"
#include "complib/T11_dbControls.h"
#include "core/Ask_Dialogs.h"
#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/DataFrTools.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "core/User_Security.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

// Registered under "TUserLog.Fx" while the program starts. The constructor names kFxRegistered
// only so that the variable counts as used.
constexpr MsgDef kFxItems[] = {
    {1, "فى الارشيف", "In Archive"},
    {2, "خارج الارشيف", "Checked out"},
};
const bool kFxRegistered = RegisterMsgTable("TUserLog.Fx", kFxItems);

// The label is set 4 pixels below the row top with a fixed 80x20 size, so it lines up with the
// 26-high edits placed at the row top itself.
web::Label* FieldLabel(web::Control* parent, const char* name, web::BiText caption, int left, int top) {
    auto* l = new web::Label(parent, name);
    l->SetCaption(std::move(caption));
    l->SetBounds(left, top + 4, 80, 20);
    return l;
}

}  // namespace

// A zero date leaves that end open. For example, user 5 with both dates 0 gives only the user
// filter and the ordering.
std::string UserLogSql(int UserId, int DateFrom, int DateTo) {
    std::string sql =
        "Select secLog.Log_date, secLog.Log_time, secLog.User_id, secLog.OP_Remarks, secLog.Sec_ID, secUsers.User_name"
        " From secLog inner join secUsers on (secLog.User_id=secUsers.User_id)"
        " Where (secLog.User_id=" +
        std::to_string(UserId) + ")";
    // Both ends are included: >= here and <= for DateTo.
    if (DateFrom != 0) sql += " and (secLog.Log_date >=" + std::to_string(DateFrom) + ")";
    if (DateTo != 0) sql += " and (secLog.Log_date <=" + std::to_string(DateTo) + ")";
    // Sorting by time within each date keeps the rows of one day in order.
    return sql + " Order By secLog.Log_date, secLog.Log_time";
}

TUserLog::TUserLog() : web::Form("UserLog"), Fx("UserLog", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    AddDataSet(DB);
    SetBounds(0, 0, 720, 520);
    SetMinSize(560, 360);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    web::Panel* bar = AddFormHead(*this, web::BiText("User Log", "سجل مستخدم"), CaptionPanel);
    btnOk = ToolbarButton(bar, "btnOk", web::BiText("Ok", "موافق"), 4);
    btnClearLog = ToolbarButton(bar, "btnClearLog", web::BiText("Clear Log", "حذف السجل"), 88, 100);
    btnClearLog->SetHint("حذف سجل مستخدم");
    btnPRint = ToolbarButton(bar, "btnPRint", web::BiText("Print", "طباعة"), 192);

    auto* criteria = new web::Panel(this, "pCriteria");
    criteria->SetAlign(web::Align::Top);
    criteria->SetHeight(72);
    lblUserName = FieldLabel(criteria, "lblUserName", web::BiText("User Name :", "اسم المستخدم :"), 8, 4);
    xUserName = new web::DBText(criteria, "xUserName");
    xUserName->SetBounds(92, 8, 300, 20);
    xUserName->SetDataSet(&DB);
    xUserName->SetDataField("User_name");
    // Writes through the reference parameters so the member pointers are set. The edit is
    // read-only, so a date changes only through its picker or through Backspace.
    auto dateRow = [&](const char* label, const char* edit, const char* button, web::BiText caption, int left,
                       web::Label*& l, web::Edit*& e, web::Button*& b) {
        l = FieldLabel(criteria, label, std::move(caption), left, 38);
        e = new web::Edit(criteria, edit);
        e->SetReadOnly(true);
        e->SetBounds(left + 84, 38, 110, 26);
        b = new web::Button(criteria, button);
        b->SetCaption("...");
        b->SetBounds(left + 198, 38, 30, 26);
    };
    dateRow("lblFrom", "xDateFrom", "btnDateFrom", web::BiText("From", "من"), 8, lblFrom, xDateFrom, btnDateFrom);
    // The To row starts at 250, so its button ends at 478, before the Search button at 500.
    dateRow("lblTo", "xDateTo", "BtnDateTo", web::BiText("To", "إلى"), 250, lblTo, xDateTo, BtnDateTo);
    btnSearch = ToolbarButton(criteria, "btnSearch", web::BiText("Search", "بحث"), 500);
    // Replaces the position ToolbarButton gave, putting the button on the date row.
    btnSearch->SetBounds(500, 38, 90, 28);
    btnSearch->SetHint("Search in specific period ");

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Client);
    G->SetReadOnly(true);
    G->AddColumn("User_id", web::BiText("#", "#"), 40).visible = false;
    G->AddColumn("Log_date", web::BiText("Date", "التاريخ"), 110);
    G->AddColumn("Log_time", web::BiText("Time", "الوقت"), 80);
    G->AddColumn("OP_Remarks", web::BiText("Remark", "ملاحظات"), 440);
    G->SetDataSet(&DB);

    DB.setName("DB");
    DB.setReadOnly(true);
    DB.addField(std::make_unique<Tx11DateField>("Log_date"));
    DB.addField(std::make_unique<Tx11TimeField>("Log_time"));

    // The picked date goes through SetDate, which stores the number and shows it in the edit.
    btnDateFrom->OnClick = [this](web::Control&) { PickCalendarDate([this](int Date) { SetDate(true, Date); }); };
    BtnDateTo->OnClick = [this](web::Control&) { PickCalendarDate([this](int Date) { SetDate(false, Date); }); };
    // Backspace empties a date: the search no longer filters by it.
    auto clearOnBackspace = [this](bool From) {
        return [this, From](web::Control&, web::KeyEvent& k) {
            // Other keys are left alone. Marking Backspace handled keeps the edit from acting on
            // it further.
            if (!k.Is("Backspace")) return;
            k.handled = true;
            SetDate(From, 0);
        };
    };
    xDateFrom->OnKeyDown = clearOnBackspace(true);
    xDateTo->OnKeyDown = clearOnBackspace(false);
    btnSearch->OnClick = [this](web::Control&) { btnSearchClick(); };
    btnClearLog->OnClick = [this](web::Control&) { btnClearLogClick(); };
    btnPRint->OnClick = [this](web::Control&) { btnPRintClick(); };
    // DB is closed before the form closes; the search that ShowUserLog runs at the next opening
    // fills it again.
    btnOk->OnClick = [this](web::Control&) {
        DB.close();
        Close();
    };
    // When nobody is logged in, the form closes as soon as it is created.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (NobodyLoggedIn()) Close();
    };
}

// A date of 0 shows an empty edit and removes that end from the next search.
void TUserLog::SetDate(bool From, int Date) {
    (From ? DateFrom : DateTo) = Date;
    (From ? xDateFrom : xDateTo)->SetText(Date ? std::to_string(Date) : std::string());
}

// The grid is redrawn after the query so it shows the new rows.
void TUserLog::btnSearchClick() {
    OpenClientQuery(DB, UserLogSql(UserNo, DateFrom, DateTo), true);
    G->Invalidate();
}

void TUserLog::btnClearLogClick() {
    // The Delete right of kUserLogKey is checked before the range dialog is shown.
    if (!CheckPermission(kUserLogKey, "Delete")) TranslatedMsgAndAbort("You do not have permission to do this task");
    ShowAskForRange([this](web::Form& f, int r) {
        // Only OK deletes anything. The closing form is the range dialog, cast to read its two
        // dates.
        if (r != web::mrOk) return;
        const auto& range = static_cast<TAskForRangeF&>(f);
        ClearRange(range.DateFrom, range.DateTo);
    });
}

void TUserLog::ClearRange(int RangeStart, int RangeEnd) {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    // The TUserSecurity is made once and kept on the main module for later calls. Without a main
    // module nothing is deleted and nothing is said.
    if (!m->UserSecurity) m->UserSecurity = std::make_shared<TUserSecurity>(&m->Conn);
    // A failed delete is said, not passed over: the rows are still there.
    if (!m->UserSecurity->CLearUserLog(UserNo, RangeStart, RangeEnd)) ShowMsg(m->Conn.ErrorUserText, this);
}

// Arabic gives "UserLog.xml" and any other language "eUserLog.xml", both under ReportsPath.
std::string TUserLog::TemplateFile(bool Arabic) { return ReportsPath + (Arabic ? "" : "e") + "UserLog.xml"; }

void TUserLog::btnPRintClick() {
    // The grid stays disabled while the report reads DB, and it is enabled again whether printing
    // succeeds or throws.
    G->SetEnabled(false);
    try {
        const TUniMainModule* m = GetMainModule();
        // With no main module the non-Arabic template is used.
        report::Report rep = report::Report::LoadFile(TemplateFile(m && m->RTL()));
        SetReportVariables(rep, "UserLog");
        rep.BindDataset("frxDBDataset1", std::make_shared<report::DataSetSource>(DB));
        GetDataFrTools().MyFrxShow(rep.Prepare());
    } catch (const std::exception&) {
        // A print that fails says nothing and leaves the list as it was.
    }
    G->SetEnabled(true);
}

void ShowUserLog(int UserNo) {
    // Asked at every opening: the session keeps the window once made, so its creation check runs once.
    if (NobodyLoggedIn() || !CheckPermission(kUserLogKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    // The session keeps a single instance, so the dates are reset here. Each opening then shows
    // all of the chosen user's rows.
    auto& f = s->GetForm<TUserLog>();
    f.UserNo = UserNo;
    f.SetDate(true, 0);
    f.SetDate(false, 0);
    f.btnSearchClick();
    f.ShowModal();
}
