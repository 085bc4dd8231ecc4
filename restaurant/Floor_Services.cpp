/*
 * Keeps the floor plan's services and the table form openers in function-local statics built on
 * first use; the setters replace them and the readers see the latest values.
 */
#include "restaurant/Floor_Services.h"

#include <map>

namespace {

TFloorPlanServices& Services() {
    static TFloorPlanServices services;
    return services;
}

std::map<TTableForm, TTableFormOpener>& Openers() {
    static std::map<TTableForm, TTableFormOpener> openers;
    return openers;
}

}  // namespace

void SetFloorPlanServices(TFloorPlanServices S) { Services() = std::move(S); }
const TFloorPlanServices& FloorPlanServices() { return Services(); }

void RegisterTableFormOpener(TTableForm Form, TTableFormOpener Opener) { Openers()[Form] = std::move(Opener); }

bool OpenTableForm(TTableForm Form, int UnitId) {
    auto it = Openers().find(Form);
    // A form with no entry, or one registered with an empty function, opens nothing and reports
    // false.
    if (it == Openers().end() || !it->second) return false;
    it->second(UnitId);
    return true;
}
