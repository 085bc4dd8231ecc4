#include "app/Register_Setup.h"

#include "core/Screen_Openers.h"
#include "core/Screen_Registry.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Cust_List.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Reciept_Order_Options.h"
#include "restaurant/Reciept_Options.h"
#include "restaurant/Rest_Invoice.h"
#include "restaurant/Tables_List.h"
#include "restaurant/Tables_Types.h"

namespace {

// The "New" customer button of a bill form (table or walk-in bill): the details form for a
// new customer; on OK the new customer becomes the customer of that bill, entered as if typed
// into its customer edit.
void NewCustomerForBill() {
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto* caller = dynamic_cast<TRestInvoice*>(s->ActiveForm());
    const std::string billForm = caller ? caller->Name() : std::string();
    ShowCustEditCallback(
        [billForm](web::Form& Form, int Result) {
            const int id = static_cast<TCusTuniEdit&>(Form).CustomerId;
            web::Session* session = web::CurrentSession();
            auto* bill = session && !billForm.empty() ? dynamic_cast<TRestInvoice*>(session->FindForm(billForm)) : nullptr;
            if (Result != web::mrOk || id <= 0 || !bill || !bill->Showing() || !bill->xCust_id->Enabled()) return;
            bill->xCust_id->SetText(std::to_string(id));
            if (bill->xCust_id->OnChange) bill->xCust_id->OnChange(*bill->xCust_id);
        },
        -1);
}

}  // namespace

void RegisterSetup() {
    RegisterScreenOpener("Cust_List", ShowCustList);
    RegisterScreenOpener("Cust_Edit_New", NewCustomerForBill);
    RegisterScreenOpener("Tables_List", [] { ShowTablesList(0); });
    RegisterScreenOpener("Tables_Types", [] { ShowTablesTypes(0); });
    RegisterTableFormOpener(TTableForm::TablesList, ShowTablesList);
    RegisterProc("RecieptSetupOptions", ShowRecieptOptions);
    RegisterProc("RecieptOrderSetupOptions", ShowRecieptOrderOptions);
}
