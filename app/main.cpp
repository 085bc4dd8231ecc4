#include "app/App_Start.h"
#include "app/Register_FloorPlan.h"

int main() {
    RegisterFloorPlan();
    return RunTorvaneServer({});
}
