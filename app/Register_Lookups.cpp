#include "app/Register_Lookups.h"

#include "core/Items_Types.h"
#include "core/Screen_Openers.h"
#include "core/Setup_list_Form.h"

void RegisterLookups() {
    RegisterScreenOpener(kSetupListKey, [] { ShowSetupList(); });
    RegisterScreenOpener(kItemsTypesKey, [] { ShowItemsTypes(0); });
}
