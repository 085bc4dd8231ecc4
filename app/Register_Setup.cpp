#include "app/Register_Setup.h"

#include "core/Screen_Openers.h"
#include "restaurant/Cust_Edit.h"
#include "restaurant/Cust_List.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Tables_List.h"
#include "restaurant/Tables_Types.h"

void RegisterSetup() {
    RegisterScreenOpener("Cust_List", ShowCustList);
    RegisterScreenOpener("Cust_Edit_New", [] { ShowCustEdit(-1); });
    RegisterScreenOpener("Tables_List", [] { ShowTablesList(0); });
    RegisterScreenOpener("Tables_Types", [] { ShowTablesTypes(0); });
    RegisterTableFormOpener(TTableForm::TablesList, ShowTablesList);
}
