#pragma once
// What the report criteria forms share: a criteria panel over a bar of Print, Clear and Close,
// the report dataset "db" (offered to the template as "dr"), a date range picked in the
// calendar, the customer criterion (number, name and picker) and the printing step.
#include <string>
#include <string_view>

#include "complib/T60_Ado.h"
#include "core/Common_Types.h"
#include "core/Form_Components.h"
#include "platform/db/Connection.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

// The condition on the integer date column Field for the picked dates (0: not picked):
// both ends are included; "" when neither is picked.
std::string RepDateCondition(std::string_view Field, int FromDate, int ToDate);

class TRepCriteria : public web::Form, public TFormComponents {
public:
    TRepCriteria(const char* FormName, const char* ScreenKey, web::BiText Caption, std::string Template,
                 int CriteriaHeight);
    ~TRepCriteria() override;

    Tx60ADODataSet db;
    web::Panel* Criteria;
    web::SpeedButton *btnOK, *btnClearAll, *btnClose;

    // The date range (made by AddDateRange), its picked dates as yyyymmdd (0: none).
    web::Edit *FromDate = nullptr, *ToDate = nullptr;
    web::Button *FromDate_ = nullptr, *ToDate_ = nullptr;
    int FromDateInt = 0, ToDateInt = 0;

    // The customer criterion (made by AddCustomerCriterion).
    web::Edit *CustomerName = nullptr, *xCust_ID = nullptr;
    web::Button* xCust_ID_ = nullptr;

    // The statement of the current criteria; may refuse with MsgAndAbort.
    virtual std::string ReportSql() const = 0;
    // Empties the criteria edits and forgets the picked dates.
    virtual void ClearReportCriteria();
    // Opens db on the statement and prints it with the form's template (also with no rows).
    // Nothing is printed when the statement cannot be opened. True when printed.
    bool PrintReport();

protected:
    // Runs once the form is prepared for a logged-in user.
    virtual void OpeningStep() { ClearReportCriteria(); }

    void AddDateRange(const char* FromName, const char* ToName, const char* FromButton, const char* ToButton,
                      web::BiText FromLabel, web::BiText ToLabel, int Top);
    void AddCustomerCriterion(int Left, int Top);
    // The Like condition of the customer name typed or picked ("" when blank).
    std::string CustomerCondition() const;
    static db::Engine Engine();
    static bool Arabic();
    web::Edit* AddEdit(const char* Name, web::BiText Label, int Left, int Top, int Width);

    const char* ScreenKey_;
    std::string Template_;

private:
    void PickDate(bool From);
    void CustomerNumberChanged();
    void PickCustomer();
};

// The common opener: after the screen's "Open" right, the session's form (made when absent)
// is shown; without the right nothing happens.
template <class TForm>
void ShowRepForm(const char* ScreenKey, const char* FormName) {
    if (!CheckPermission(ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s || s->BringFormToFront(FormName)) return;
    s->NewForm<TForm>().Show();
}
