#include "app/Register_Bill.h"

#include "core/Screen_Openers.h"
#include "restaurant/Bills_List.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Items_List.h"
#include "restaurant/Rest_Invoice.h"

void RegisterBill() {
    RegisterTableFormOpener(TTableForm::RestInvoice, ShowRestInvoice);
    RegisterScreenOpener("Items_List", [] { ShowItemsList(0); });
    RegisterScreenOpener("Bills_List", ShowBillsList);
}
