#pragma once
// What the floor plan asks of the session it runs in, and the openers of the forms its table
// menu reaches. The program fills both at start (before the first session); the floor plan
// only reads them. An opener that is not filled does nothing: its form is not built yet.
#include <functional>
#include <string>

#include "core/Top_General.h"
#include "restaurant/Table_Db.h"

struct TFloorPlanServices {
    // The current session's connection, logged-in user and statement runner.
    std::function<TTableDb()> Db;
    // The current session's settings record, reloaded for the logged-in user on request.
    std::function<TAppSetupDataRec&()> Settings;
    std::function<void()> ReloadUserSettings;
    // Whether the current session's user may act on a screen ("Open", "Add", "Edit", "Delete").
    std::function<bool(const std::string& ScreenKey, const std::string& Action)> CheckPermission;
    // The client size of the main form hosting the plan.
    std::function<void(int& Width, int& Height)> MainFormClientSize;
};

void SetFloorPlanServices(TFloorPlanServices Services);
const TFloorPlanServices& FloorPlanServices();

// Forms of a table that the table menu opens, each by table number.
enum class TTableForm {
    RestInvoice,     // the table bill form
    CollectForBill,  // a new collecting voucher for the table's bill
    OutlayForBill,   // a new outlay voucher for the table's bill
    TablesList,      // the tables list on this table
};
using TTableFormOpener = std::function<void(int UnitId)>;
void RegisterTableFormOpener(TTableForm Form, TTableFormOpener Opener);
// Runs the form's opener; false when none is registered.
bool OpenTableForm(TTableForm Form, int UnitId);
