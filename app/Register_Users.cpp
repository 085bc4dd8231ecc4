#include "app/Register_Users.h"

#include "core/Group_Sec.h"
#include "core/Screen_Openers.h"

void RegisterUsers() { RegisterScreenOpener("Group_Sec", ShowGroupsUsersSec); }
