#include "app/Register_Setup.h"

#include "core/Screen_Openers.h"
#include "core/Screen_Registry.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "restaurant/Bill_View.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Cust_List.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Reciept_Options.h"
#include "restaurant/Reciept_Order_Options.h"
#include "restaurant/Tables_List.h"
#include "restaurant/Tables_Types.h"

namespace {

// The "New" customer button of a bill window (every kind): the details form for a new
// customer; on OK the new customer becomes the customer of that bill or order, entered as if
// typed into its customer edit.
void NewCustomerForBill() {
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto* caller = dynamic_cast<TBillWindow*>(s->ActiveForm());
    const std::string billForm = caller ? caller->Name() : std::string();
    ShowCustEditCallback(
        [billForm](web::Form& Form, int Result) {
            const int id = static_cast<TCusTuniEdit&>(Form).CustomerId;
            web::Session* session = web::CurrentSession();
            auto* bill =
                session && !billForm.empty() ? dynamic_cast<TBillWindow*>(session->FindForm(billForm)) : nullptr;
            if (Result == web::mrOk && bill) bill->TakeCustomer(id);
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
