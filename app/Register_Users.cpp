#include "app/Register_Users.h"

#include "core/Group_Sec.h"
#include "core/Screen_Openers.h"
#include "core/Select_New_Connection.h"
#include "core/Session_Connect.h"
#include "core/Settings_General.h"

void RegisterUsers() {
    RegisterScreenOpener("Group_Sec", ShowGroupsUsersSec);
    RegisterScreenOpener("Settings_General", ShowGeneralSettings);
    RegisterScreenOpener(kConnectionWizardKey, ShowSelectNewConnection);
}
