#include "app/Register_Lookups.h"

#include "core/Group_Sec.h"
#include "core/Items_Types.h"
#include "core/Screen_Openers.h"
#include "core/Setup_list_Form.h"
#include "core/User_Log.h"

void RegisterLookups() {
    RegisterScreenOpener(kSetupListKey, [] { ShowSetupList(); });
    RegisterScreenOpener(kItemsTypesKey, [] { ShowItemsTypes(0); });
    // The users window's "History" button.
    SetUserLogOpener([](int UserId) { ShowUserLog(UserId); });
}
