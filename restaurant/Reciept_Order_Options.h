#pragma once
// TRecieptOrderOptions: the receipt layout dialog of delivery orders (template
// "OrderInvoiceR", the order receipt settings).
#include "restaurant/Reciept_Options.h"

class TRecieptOrderOptions : public TRecieptOptions {
public:
    TRecieptOrderOptions() : TRecieptOptions(kOrderRecieptKind) {}
};

// The named procedure "RecieptOrderSetupOptions": the order dialog, when the user may open it.
void ShowRecieptOrderOptions();
