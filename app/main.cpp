#include "app/App_Start.h"
#include "app/Register_FloorPlan.h"
#include "app/Register_MainForm.h"

int main() {
    RegisterFloorPlan();
    return RunTorvaneServer(MainFormStartOptions());
}
