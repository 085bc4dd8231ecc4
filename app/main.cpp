#include "app/App_Start.h"
#include "app/Register_Bill.h"
#include "app/Register_FloorPlan.h"
#include "app/Register_MainForm.h"
#include "app/Register_Setup.h"

int main() {
    AppStartOptions options = MainFormStartOptions();
    RegisterFloorPlan();  // after the main form's registrations: its frame replaces the empty one
    RegisterBill();
    RegisterSetup();
    return RunTorvaneServer(options);
}
