#include "core/Session_Connect.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "core/Common_Types.h"
#include "core/DBConnection_Host.h"
#include "core/Embedded_Default.h"
#include "core/MainModule.h"
#include "core/Screen_Openers.h"
#include "core/Session_Log.h"

namespace {

// The session's controller together with its link to the session, so the link lives as long
// as the controller kept in the session module.
class TSessionConnector : public TSessionConnectionHost, public TKRZAdoConnection {
public:
    explicit TSessionConnector(TUniMainModule& Module)
        : TSessionConnectionHost(Module.Conn, Module.DataFolder, [] { OpenScreen(kConnectionWizardKey); }),
          TKRZAdoConnection(static_cast<TConnectionHost&>(*this)) {}
};

// Data sources this process found or made current lately, by what they are (never with a
// password): a login rush examined the schema again for every session's connect, on
// PostgreSQL about a third of the database server's work for a login.
class TCheckedDataSources {
public:
    bool Recent(const std::string& Target) {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = checked_.find(Target);
        return it != checked_.end() && std::chrono::steady_clock::now() - it->second < kLife;
    }
    void Checked(const std::string& Target) {
        std::lock_guard<std::mutex> lock(mu_);
        checked_[Target] = std::chrono::steady_clock::now();
    }

private:
    // A database replaced under the running server (a restored copy) is examined again soon.
    static constexpr std::chrono::minutes kLife{1};
    std::mutex mu_;
    std::map<std::string, std::chrono::steady_clock::time_point> checked_;
};

TCheckedDataSources& CheckedDataSources() {
    static TCheckedDataSources checked;
    return checked;
}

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
            AppendClientLog(web::ClientLog::kFailedConnect, Module.DataFolder, "Embedded database: " + error);
    }
    if (!Module.DBConnector) Module.DBConnector = std::make_shared<TSessionConnector>(Module);
    Module.DBConnector->RightToLeft = RightToLeft;
    Module.DBConnector->DoConnectDB();
    if (!Module.Conn.Connected()) return Module.DBConnector->Busy ? TSessionDatabase::Busy : TSessionDatabase::Closed;
    const std::string target = Module.DBConnector->GetSpecificConnection();
    if (!CheckedDataSources().Recent(target) && Module.RunDBUpgrade()) CheckedDataSources().Checked(target);
    return TSessionDatabase::Open;
}

void ReleaseAnonymousConnection(TUniMainModule& Module) {
    if (Module.UserInfo.User_id == 0 && Module.Conn.Connected()) Module.Conn.Close();
}

void ReleaseIdleConnection(TUniMainModule& Module, std::chrono::steady_clock::duration UnusedFor) {
    if (db::Connection* c = Module.Conn.Connection()) c->releaseHandle(UnusedFor);
}

void ReleaseSharedConnection(TUniMainModule& Module) {
    if (db::Connection* c = Module.Conn.Connection()) c->pauseHandle();
}

bool PauseForQuestion(TUniMainModule& Module) {
    db::Connection* c = Module.Conn.Connection();
    if (!c) return false;
    c->pauseHandle();
    return c->inTransaction();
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
