#include "app/App_Start.h"
#include "app/Register_Bill.h"
#include "app/Register_FloorPlan.h"
#include "app/Register_MainForm.h"
#include "app/Register_Setup.h"
#include "app/Register_Users.h"
#include "platform/db/SqliteConnection.h"

int main() {
    db::InitSqliteLibrary();  // before any other use of the library
    AppStartOptions options = MainFormStartOptions();
    RegisterFloorPlan();  // after the main form's registrations: its frame replaces the empty one
    RegisterBill();
    RegisterSetup();
    RegisterUsers();
    return RunTorvaneServer(options);
}
