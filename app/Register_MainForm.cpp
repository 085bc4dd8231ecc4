#include "app/Register_MainForm.h"

#include <mutex>

#include "core/FloorPlan_Host.h"
#include "core/MainForm.h"
#include "core/MainModule.h"

AppStartOptions MainFormStartOptions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Until the floor plan registers its own frame under this class name, an empty one is hosted.
        web::RegisterFrameClass(kFloorPlanFrameClass,
                                [](web::Control* parent) -> web::Frame* { return new TEmptyFloorPlanFrame(parent); });
    });
    AppStartOptions options;
    options.showMainForm = [](TUniMainModule& Module) { Module.Session().GetForm<TMainForm>().Show(); };
    return options;
}
