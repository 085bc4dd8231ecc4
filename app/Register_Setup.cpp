#include "app/Register_Setup.h"

#include "core/Screen_Openers.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Cust_List.h"

void RegisterSetup() {
    RegisterScreenOpener("Cust_List", ShowCustList);
    RegisterScreenOpener("Cust_Edit_New", [] { ShowCustEdit(-1); });
}
