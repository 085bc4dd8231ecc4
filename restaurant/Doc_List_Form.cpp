/*
 * Implements the shared list form: builders for the button bar, the filter panel and the footer,
 * and BindListEvents, which ties those controls to reloading, picking, clearing, printing and
 * closing. AddFilterPanel must run before the filter builders, and all builders before
 * BindListEvents, since it uses the pointers they set. Every filter change ends in the subclass's
 * Reload, and PrintList prints whatever ListData holds.
 */
#include "restaurant/Doc_List_Form.h"

#include <cstdint>
#include <memory>

#include "complib/Control_Builders.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/db/Field.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"

TDocListForm::TDocListForm(const char* FormName, web::BiText Caption, const char* Report)
    : web::Form(FormName), report_(Report) {
    SetCaption(std::move(Caption));
    SetBounds(0, 0, 980, 620);
    // Once created, the form closes itself when there is no main module or no signed-in user
    // (User_id 0).
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

bool TDocListForm::Arabic() const { return SessionIsArabic(); }

std::vector<web::SpeedButton*> TDocListForm::AddButtonBar(std::initializer_list<TListButton> Buttons) {
    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    std::vector<web::SpeedButton*> made;
    int left = 4;
    // Buttons go left to right with a 4 px gap: widths 90 and 80 from left 4 put them at 4 and 98.
    for (const TListButton& b : Buttons) {
        made.push_back(NewSpeedButtonAt(bar, b.Name, b.Caption, {left, 4, b.Width, 28}));
        left += b.Width + 4;
    }
    return made;
}

web::Panel* TDocListForm::AddFilterPanel() {
    filters_ = new web::Panel(this, "pFilters");
    filters_->SetAlign(web::Align::Top);
    filters_->SetHeight(90);
    return filters_;
}

web::Edit* TDocListForm::AddFilter(const char* Name, web::BiText Label, int Left, int Width) {
    NewLabelAt(filters_, (std::string("l") + Name).c_str(), Label, {Left, 2, Width, 20});
    auto* e = NewEditAt(filters_, Name, {Left, 22, Width, 26});
    e->SetHint(Label.ar);
    return e;
}

int TDocListForm::AddCustomerFilter(int Left) {
    CustomerName = AddFilter("CustomerName", web::BiText("Customer name", "اسم العميل"), Left, 220);
    xCust_ID = AddFilter("xCust_ID", web::BiText("#", "#"), Left + 224, 70);
    xCust_ID->SetCharFilter("0123456789");
    xCust_ID_ = NewSpeedButtonAt(filters_, "xCust_ID_", {"...", "..."}, {Left + 296, 22, 30, 28});
    return Left + 346;
}

void TDocListForm::AddDateFilter(const char* Name, web::BiText Label, int Left) {
    DateEdit = AddFilter(Name, std::move(Label), Left, 110);
    DateEdit->SetReadOnly(true);
    btnBillDate = NewSpeedButtonAt(filters_, "btnBillDate", {"---", "---"}, {Left + 112, 22, 36, 28});
}

void TDocListForm::AddFindButtons(int Left) {
    btnFind = NewSpeedButtonAt(filters_, "btnFind", {"Find", "بحث"}, {Left, 22, 80, 28});
    btnClearAll = NewSpeedButtonAt(filters_, "btnClearAll", {"Clear", "إخلاء"}, {Left + 84, 22, 80, 28});
}

void TDocListForm::AddFooter() {
    auto* footer = new web::Panel(this, "pFooter");
    footer->SetAlign(web::Align::Bottom);
    footer->SetHeight(32);
    NewLabelAt(footer, "lTotals", {"Totals :  ", "الإجمــالي :  "}, {4, 4, 120, 24});
    SumTotalCost = NewLabelAt(footer, "SumTotalCost", "", {128, 4, 200, 24});
}

// Rounds the scaled amount to whole units of 10000, away from zero: scaled 225000 gives
// (225000+5000)/10000 = 23, and -225000 gives -23; a result of 0, such as from scaled 4000, leaves
// the caption empty.
void TDocListForm::ShowTotal(const db::Money& Sum) {
    const std::int64_t v = Sum.scaled();
    const std::int64_t whole = v < 0 ? -((-v + 5000) / 10000) : (v + 5000) / 10000;
    SumTotalCost->SetCaption(whole == 0 ? std::string()
                                        : db::FormatNumber(db::Variant(db::Money::fromInt(whole)), "#,#"));
}

void TDocListForm::BindListEvents(web::SpeedButton* PrintButton, web::SpeedButton* CloseButton) {
    CustomerName->OnChange = [this](web::Control&) { Reload(); };
    xCust_ID->OnChange = [this](web::Control&) {
        CustomerNumberChanged();
        Reload();
    };
    xCust_ID_->OnClick = [this](web::Control&) { PickCustomer(); };
    btnBillDate->OnClick = [this](web::Control&) { PickDate(); };
    // Every key is marked handled so nothing is typed; keys with Ctrl, Shift or Alt do nothing
    // more.
    DateEdit->OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        k.handled = true;  // the date is only picked, never typed
        if (k.ctrl || k.shift || k.alt) return;
        if (k.key == " ") {
            PickDate();
        } else if (k.key == "Delete" || k.key == "Backspace") {
            DateEdit->SetText("");
            PickedDate = 0;
            Reload();
        }
    };
    btnFind->OnClick = [this](web::Control&) { Reload(); };
    btnClearAll->OnClick = [this](web::Control&) { ClearFilters(); };
    PrintButton->OnClick = [this](web::Control&) { PrintList(); };
    CloseButton->OnClick = [this](web::Control&) { Close(); };
}

// The list's own filters are cleared before the single Reload, so the reload sees every filter
// empty.
void TDocListForm::ClearFilters() {
    for (web::Edit* e : {xCust_ID, CustomerName, DateEdit}) e->SetText("");
    PickedDate = 0;
    ClearOwnFilters();
    Reload();
}

void TDocListForm::PickDate() {
    PickCalendarDate([this](int Date) {
        PickedDate = Date;
        std::string text;
        IntDateToText(PickedDate, text);
        DateEdit->SetText(text);
        Reload();
    });
}

// Empty, non-numeric, zero, negative or above-int text clears the name without a look-up; "12"
// looks up customer 12's name in the session's language, and a missing customer gives an empty
// name.
void TDocListForm::CustomerNumberChanged() {
    try {
        long long number = 0;
        if (!os::ParseInteger(os::Trim(xCust_ID->Text()), number) || number <= 0 || number > INT32_MAX) {
            CustomerName->SetText("");
            return;
        }
        const db::Variant name =
            DbLookup("Customers", Arabic() ? "Name_a" : "Name_e", " (Cust_id=" + std::to_string(number) + ")");
        CustomerName->SetText(name.isNull() ? "" : name.toString());
    } catch (const std::exception&) {
        // The name is only a help for the filter; a failed look-up leaves it as it is.
    }
}

void TDocListForm::PickCustomer() {
    // A cancelled search, or one with no positive ResultId, changes nothing.
    ShowCustomerSearch(Arabic(), [this](web::Form& sender, int result) {
        auto& search = static_cast<TGeneralSearch&>(sender);
        if (result != web::mrOk || search.ResultId <= 0) return;
        xCust_ID->SetText(std::to_string(search.ResultId));
        CustomerName->SetText(search.ResultName);
        Reload();
    });
}

// Stops when the template named at construction cannot be loaded; otherwise the listed rows are
// bound as "dr" and the prepared report goes to PrintReceipt.
void TDocListForm::PrintList() {
    report::Report rep;
    if (!LoadReport(rep, report_, -1)) return;
    rep.BindDataset("dr", std::make_shared<report::DataSetSource>(ListData()));
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared);
}
