#include "app/Register_FloorPlan.h"

#include "restaurant/Master_Layout.h"

void RegisterFloorPlan() { RegisterMasterLayoutFrame(); }
