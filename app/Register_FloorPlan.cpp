#include "app/Register_FloorPlan.h"

#include "core/Common_Types.h"
#include "core/MainForm.h"
#include "core/MainModule.h"
#include "core/SettingsStore.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Master_Layout.h"

namespace {

TTableDb SessionTableDb() {
    TUniMainModule* m = GetMainModule();
    if (!m) return {};
    const int user = m->UserInfo.User_id;
    return TTableDb{&m->Conn, user, [m, user](const std::string& sql) { return m->SessionExec(user, sql); },
                    [](const std::string& line) { WriteFailedQueryLog(line); }};
}

TAppSetupDataRec& SessionSettings() {
    static thread_local TAppSetupDataRec none;  // outside a session: a fresh installation's values
    TUniMainModule* m = GetMainModule();
    return m ? m->SetupData : none;
}

void ReloadUserSettings() {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    const int user = m->UserInfo.User_id;
    LoadSettingsFrom(&m->Conn, m->SetupData, user, user, [](const std::string& line) { WriteLog(line); });
}

void MainFormClientSize(int& Width, int& Height) {
    if (TMainForm* f = GetMainForm()) {
        Width = f->Width();
        Height = f->Height();
    }
}

}  // namespace

void RegisterFloorPlan() {
    SetFloorPlanServices(
        {SessionTableDb, SessionSettings, ReloadUserSettings,
         [](const std::string& key, const std::string& action) { return CheckPermission(key, action); },
         MainFormClientSize});
    RegisterMasterLayoutFrame();
}
