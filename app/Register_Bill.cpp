#include "app/Register_Bill.h"

#include "restaurant/Floor_Services.h"
#include "restaurant/Rest_Invoice.h"

void RegisterBill() { RegisterTableFormOpener(TTableForm::RestInvoice, ShowRestInvoice); }
