/*
 * Shared base of the report criteria forms. The constructor lays out a bottom bar with Print,
 * Clear and Close over a criteria panel, and registers the read-only dataset db. When the form is
 * created it checks for a logged-in user and then runs OpeningStep. Subclasses fill the panel
 * through AddEdit, AddDateRange and AddCustomerCriterion. The calendar callbacks keep FromDateInt
 * and ToDateInt, which ReportSql turns into conditions with RepDateCondition. Print calls
 * ReportSql, opens db on that statement, binds db to the template as "dr" and sends the prepared
 * report to PrintReceipt.
 */
#include "accounts/Rep_Criteria.h"

#include <climits>
#include <exception>
#include <memory>

#include "core/Common_Query.h"
#include "core/Common_Sql.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/db/Dialect.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Session.h"
#include "restaurant/General_Search.h"

// The integers go into the text as they are, so Field must be an integer column in the same
// yyyymmdd form. With only FromDate set, the result is Field, then " >= ", then that number.
std::string RepDateCondition(std::string_view Field, int FromDate, int ToDate) {
    const std::string field(Field);
    // With both ends set, SQL "between" keeps both end days. It does not swap the ends, so a From
    // later than To matches nothing.
    if (FromDate > 0 && ToDate > 0)
        return field + " between " + std::to_string(FromDate) + " and " + std::to_string(ToDate);
    // A single end includes its own day, as the two ends of a range do.
    if (FromDate > 0) return field + " >= " + std::to_string(FromDate);
    if (ToDate > 0) return field + " <= " + std::to_string(ToDate);
    // With neither end picked the condition is empty, and the caller adds no date filter.
    return {};
}

namespace {

// Every bar button is 100 wide at top 4. The callers place them 108 apart (8, 116, 224), which
// leaves an 8-pixel gap between buttons.
web::SpeedButton* NewBarButton(web::Control* Parent, const char* Name, web::BiText Caption, int Left) {
    auto* b = new web::SpeedButton(Parent, Name);
    b->SetBounds(Left, 4, 100, 30);
    b->SetCaption(std::move(Caption));
    return b;
}

}  // namespace

TRepCriteria::TRepCriteria(const char* FormName, const char* ScreenKey, web::BiText Caption, std::string Template,
                           int CriteriaHeight)
    : web::Form(FormName), ScreenKey_(ScreenKey), Template_(std::move(Template)) {
    SetCaption(std::move(Caption));
    // The height is the subclass's criteria height plus room for the 40-high button bar.
    SetBounds(0, 0, 560, CriteriaHeight + 44);

    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Bottom);
    bar->SetHeight(40);
    btnOK = NewBarButton(bar, "btnOK", {"Print ", "طباعة "}, 8);
    btnClearAll = NewBarButton(bar, "btnClearAll", {"Clear", "إخلاء"}, 116);
    btnClose = NewBarButton(bar, "btnClose", {"Close", "خروج"}, 224);
    Criteria = new web::Panel(this, "pCriteria");
    // Client alignment makes the criteria panel take the space left above the bottom-aligned bar.
    Criteria->SetAlign(web::Align::Client);

    // Naming db and its owner lets the form and the report refer to this dataset. Read-only paging
    // means a long result is never loaded all at once.
    db.setName("db");
    db.OwnerName = Name();
    db.setReadOnly(true);
    db.setPaging(true);  // a report of a long history is read a page at a time
    AddDataSet(db);

    btnOK->OnClick = [this](web::Control&) { PrintReport(); };
    btnClearAll->OnClick = [this](web::Control&) { ClearReportCriteria(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };
    // Without a main module, or with user id 0, the form closes before OpeningStep, so no subclass
    // opens its data for a session without a user.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) {
            Close();
            return;
        }
        try {
            OpeningStep();
        } catch (const os::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            ShowMsg(web::UserErrorText(e), this);
        }
    };
}

// Closing db here ends any open query before the form goes away.
TRepCriteria::~TRepCriteria() { db.close(); }

db::Engine TRepCriteria::Engine() {
    TUniMainModule* m = GetMainModule();
    // Without a main module the SQL dialect defaults to Sqlite. This choice decides how
    // likeCondition and castText write their text.
    return m ? m->Conn.Engine() : db::Engine::Sqlite;
}

bool TRepCriteria::Arabic() { return SessionIsArabic(); }

// Each row is a 150-wide label named "l" + Name, with the edit directly to its right at Left +
// 150.
web::Edit* TRepCriteria::AddEdit(const char* Name, web::BiText Label, int Left, int Top, int Width) {
    auto* l = new web::Label(Criteria, std::string("l") + Name);
    l->SetBounds(Left, Top, 150, 24);
    l->SetCaption(std::move(Label));
    auto* e = new web::Edit(Criteria, Name);
    e->SetBounds(Left + 150, Top, Width, 26);
    return e;
}

// The To row sits 32 below the From row. The "---" buttons at x 292 sit just past the edits (8 +
// 150 + 130 = 288).
void TRepCriteria::AddDateRange(const char* FromName, const char* ToName, const char* FromButton, const char* ToButton,
                                web::BiText FromLabel, web::BiText ToLabel, int Top) {
    FromDate = AddEdit(FromName, std::move(FromLabel), 8, Top, 130);
    ToDate = AddEdit(ToName, std::move(ToLabel), 8, Top + 32, 130);
    // A date counts only when picked in the calendar, so the edits only show it.
    for (web::Edit* e : {FromDate, ToDate}) e->SetReadOnly(true);
    FromDate_ = new web::Button(Criteria, FromButton);
    ToDate_ = new web::Button(Criteria, ToButton);
    FromDate_->SetBounds(292, Top, 40, 26);
    ToDate_->SetBounds(292, Top + 32, 40, 26);
    for (web::Button* b : {FromDate_, ToDate_}) b->SetCaption({"---", "---"});
    FromDate_->OnClick = [this](web::Control&) { PickDate(true); };
    ToDate_->OnClick = [this](web::Control&) { PickDate(false); };
}

// The callback stores the picked date both as an integer and as display text. ReportSql reads only
// the integer, so the edit text is never parsed.
void TRepCriteria::PickDate(bool From) {
    PickCalendarDate([this, From](int Date) {
        (From ? FromDateInt : ToDateInt) = Date;
        std::string text;
        IntDateToText(Date, text);
        (From ? FromDate : ToDate)->SetText(text);
    });
}

// The number edit starts at Left + 354, past the 150 label and the 200-wide name edit. It accepts
// digits only, and the "..." button opens the customer search.
void TRepCriteria::AddCustomerCriterion(int Left, int Top) {
    CustomerName = AddEdit("CustomerName", {"Customer name", "اسم العميل"}, Left, Top, 200);
    xCust_ID = new web::Edit(Criteria, "xCust_ID");
    xCust_ID->SetBounds(Left + 354, Top, 70, 26);
    xCust_ID->SetCharFilter("0123456789");
    xCust_ID_ = new web::Button(Criteria, "xCust_ID_");
    xCust_ID_->SetBounds(Left + 426, Top, 30, 26);
    xCust_ID_->SetCaption({"...", "..."});
    xCust_ID->OnChange = [this](web::Control&) { CustomerNumberChanged(); };
    xCust_ID_->OnClick = [this](web::Control&) { PickCustomer(); };
}

// A blank, non-numeric, zero or above-INT32_MAX number clears the name. So "0" gives an empty
// name, while "12" looks up the name of Cust_id 12 in the session's language.
void TRepCriteria::CustomerNumberChanged() {
    try {
        long long number = 0;
        if (!os::ParseInteger(os::Trim(xCust_ID->Text()), number) || number <= 0 || number > INT32_MAX) {
            CustomerName->SetText("");
            return;
        }
        const char* column = Arabic() ? "Name_a" : "Name_e";
        // The number has already been parsed and bounded, so only its digits reach the look-up
        // condition.
        CustomerName->SetText(DbLookup("Customers", column, " (Cust_id=" + std::to_string(number) + ")").toString());
    } catch (const std::exception&) {
        // The name only helps to fill the criterion; a failed look-up leaves it as it is.
    }
}

void TRepCriteria::PickCustomer() {
    // Only an OK from a TGeneralSearch fills the criterion. A cancel leaves both edits unchanged.
    ShowCustomerSearch(Arabic(), [this](web::Form& sender, int result) {
        auto* search = dynamic_cast<TGeneralSearch*>(&sender);
        if (result != web::mrOk || !search) return;
        xCust_ID->SetText(std::to_string(search->ResultId));
        CustomerName->SetText(search->ResultName);
    });
}

std::string TRepCriteria::CustomerCondition() const {
    if (!CustomerName || os::Trim(CustomerName->Text()).empty()) return {};
    // The filter uses the name text, not the number. The typed name is wrapped in "*" on both
    // sides, so any name containing it matches. A form without the customer criterion gets no
    // condition.
    return db::likeCondition(Engine(), Arabic() ? "C.Name_a" : "C.Name_e", "*" + CustomerName->Text() + "*");
}

void TRepCriteria::ClearReportCriteria() {
    // Each pointer is checked because a form creates only the criteria it uses.
    for (web::Edit* e : {FromDate, ToDate, CustomerName, xCust_ID})
        if (e) e->SetText("");
    FromDateInt = ToDateInt = 0;
}

bool TRepCriteria::PrintReport() {
    // ReportSql runs outside the try, so its MsgAndAbort refusal leaves PrintReport before
    // anything is opened.
    const std::string sql = ReportSql();
    try {
        OpenClientQuery(db, sql, true);
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
    // An inactive dataset means opening failed, and its message was already shown.
    if (!db.active()) return false;
    report::Report r;
    if (!LoadReport(r, Template_, -1)) return false;
    // The template reads the rows through the name "dr", fed by db.
    r.BindDataset("dr", std::make_shared<report::DataSetSource>(db));
    report::PreparedReport prepared = r.Prepare();
    PrintReceipt(prepared);
    return true;
}
