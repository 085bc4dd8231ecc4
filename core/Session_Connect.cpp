#include "core/Session_Connect.h"

#include <mutex>

#include "core/Common_Types.h"
#include "core/DBConnection_Host.h"
#include "core/Embedded_Default.h"
#include "core/MainModule.h"
#include "core/Screen_Openers.h"

namespace {

// The session's controller together with its link to the session, so the link lives as long
// as the controller kept in the session module.
class TSessionConnector : public TSessionConnectionHost, public TKRZAdoConnection {
public:
    explicit TSessionConnector(TUniMainModule& Module)
        : TSessionConnectionHost(Module.Conn, Module.DataFolder, [] { OpenScreen(kConnectionWizardKey); }),
          TKRZAdoConnection(static_cast<TConnectionHost&>(*this)) {}
};

}  // namespace

TSessionDatabase ConnectSessionDatabase(TUniMainModule& Module, bool RightToLeft) {
    if (Module.Conn.Connected()) return TSessionDatabase::Open;
    if (DescriptorsExhausted()) return TSessionDatabase::Busy;  // nothing can be read, nor made
    {
        // A new installation gets its embedded database before its first session connects;
        // sessions starting together make it once.
        static std::mutex provisioning;
        std::lock_guard<std::mutex> lock(provisioning);
        std::string error;
        if (ProvisionEmbeddedDefault(Module.DataFolder, error) == TEmbeddedDefaultResult::Failed)
            WriteLog("Embedded database: " + error);
    }
    if (!Module.DBConnector) Module.DBConnector = std::make_shared<TSessionConnector>(Module);
    Module.DBConnector->RightToLeft = RightToLeft;
    Module.DBConnector->DoConnectDB();
    if (!Module.Conn.Connected()) return Module.DBConnector->Busy ? TSessionDatabase::Busy : TSessionDatabase::Closed;
    Module.RunDBUpgrade();
    return TSessionDatabase::Open;
}

void ReleaseAnonymousConnection(TUniMainModule& Module) {
    if (Module.UserInfo.User_id == 0 && Module.Conn.Connected()) Module.Conn.Close();
}

void ReleaseIdleConnection(TUniMainModule& Module, std::chrono::steady_clock::duration UnusedFor) {
    if (db::Connection* c = Module.Conn.Connection()) c->releaseHandle(UnusedFor);
}

void ReleaseSharedConnection(TUniMainModule& Module) {
    db::Connection* c = Module.Conn.Connection();
    if (c && c->sharesHandles()) c->releaseHandle();
}

std::string DataSourceWaitText(const TUniMainModule& Module, bool RightToLeft, bool Retrying) {
    if (!Module.DBConnector || !Module.DBConnector->Unreachable) return DataSourceBusyText(RightToLeft, Retrying);
    if (Retrying)
        return RightToLeft ? "لا يمكن الوصول إلى قاعدة البيانات حالياً. ستعيد الصفحة المحاولة بعد ثوانٍ."
                           : "The database cannot be reached at the moment. The page tries again in a few seconds.";
    return RightToLeft ? "لا يمكن الوصول إلى قاعدة البيانات حالياً. يرجى المحاولة مرة أخرى بعد ثوانٍ."
                       : "The database cannot be reached at the moment. Please try again in a few seconds.";
}

std::string DataSourceBusyText(bool RightToLeft, bool Retrying) {
    if (Retrying)
        return RightToLeft ? "قاعدة البيانات مشغولة حالياً. ستعيد الصفحة المحاولة بعد ثوانٍ."
                           : "The database is busy at the moment. The page tries again in a few seconds.";
    return RightToLeft ? "قاعدة البيانات مشغولة حالياً. يرجى المحاولة مرة أخرى بعد ثوانٍ."
                       : "The database is busy at the moment. Please try again in a few seconds.";
}
