#include "app/App_Start.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "app/Register_Lookups.h"
#include "app/Register_Vouchers.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "complib/T11_dbControls.h"
#include "core/Common_Types.h"
#include "core/DBConnectionModule.h"
#include "core/Embedded_Default.h"
#include "core/MainModule.h"
#include "core/SchemaScript.h"
#include "core/Screen_Registry.h"
#include "core/ServerModule.h"
#include "core/Session_Connect.h"
#include "core/Session_Log.h"
#include "core/Session_Paths.h"
#include "core/Top_General_Conn.h"
#include "core/Users_Admin.h"
#include "platform/db/PgIdlePool.h"
#include "platform/os/FileLimit.h"
#include "platform/os/Files.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Server.h"
#include "restaurant/frxQRcode.h"

void RegisterApplication() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSchemaCatalog();  // datasets take keys and column kinds from it, not from the engine's catalog
        RegisterSystemScreens();
        RegisterQRcodeObject();
        RegisterDateTimeCellText();
        RegisterVouchers();
        RegisterLookups();
    });
}

namespace {

// PostgreSQL's own default allows 100 connections; this leaves room for the other clients
// of the same server (reports, backups, another program's database).
constexpr long long kDefaultDatabaseConnections = 64;
// An event that gets no turn by then is told the database is busy.
constexpr std::chrono::seconds kConnectionTurnWait{10};

// A new installation gets its embedded database before the first browser arrives.
void ProvisionDataSource(const std::string& programFolder) {
    const std::string dataFolder = ReadDataFolder(programFolder).folder;
    std::string error;
    if (ProvisionEmbeddedDefault(dataFolder, error) == TEmbeddedDefaultResult::Failed) {
        std::fprintf(stderr, "TorvaneWeb: the embedded database could not be made: %s\n", error.c_str());
        AppendDataLog(dataFolder, kTraceLogName, "Embedded database: " + error);
    }
}

// An ini write a kill cut short (the program ini's, Database.ini's) left its temporary file
// beside the ini. Before this process's first write, one named with its own id is an earlier
// run's too. Nobody else's file goes.
void RemoveAbandonedIniWrites(const std::string& programFolder) {
    const std::vector<std::string> inis{std::filesystem::path(AppIniFile).filename().string(), kDatabaseIniName};
    os::RemoveAbandonedWrites(programFolder, inis);
    os::RemoveAbandonedWrites(ReadDataFolder(programFolder).folder, inis);
}

// Every socket and database file is a descriptor: the server takes all the system allows it.
void RaiseOpenFiles(const std::string& programFolder) {
    const std::string line = os::DescribeOpenFilesLimit(os::RaiseOpenFilesLimit());
    std::printf("TorvaneWeb: %s\n", line.c_str());
    AppendDataLog(ReadDataFolder(programFolder).folder, kTraceLogName, line);
}

// A positive number of the program ini, or the fallback when it is missing or not above zero.
long long PositiveIniNumber(const char* section, const char* key, long long fallback) {
    long long v = std::atoll(ReadIniValue(section, key, std::to_string(fallback)).c_str());
    return v > 0 ? v : fallback;
}

// The caps on sessions and the life of a page nobody logged into (program ini [Sessions]).
void ReadSessionCaps(web::SessionOptions& o) {
    auto number = [](const char* key, long long fallback) { return PositiveIniNumber("Sessions", key, fallback); };
    o.maxAnonymousPerAddress = size_t(number("MaxAnonymousPerAddress", (long long)o.maxAnonymousPerAddress));
    o.maxSessions = size_t(number("MaxSessions", (long long)o.maxSessions));
    // Unset, a user name's logins are the default, lowered on a small server; set, they stand.
    o.maxSignedInPerUser = size_t(number("MaxLoginsPerUser", 0));
    o.maxSignedInPerAddress = size_t(number("MaxLoginsPerAddress", (long long)o.maxSignedInPerAddress));
    o.maxSignedIn = size_t(number("MaxLogins", (long long)o.maxSignedIn));
    o.connectionIdle = std::chrono::seconds(
        number("ConnectionIdleSeconds", std::chrono::duration_cast<std::chrono::seconds>(o.connectionIdle).count()));
    o.anonymousTimeout = std::chrono::minutes(
        number("AnonymousMinutes", std::chrono::duration_cast<std::chrono::minutes>(o.anonymousTimeout).count()));
}

// The caps on sessions in force, once at start.
void LogSessionCaps(const std::string& programFolder, const web::SessionOptions& o) {
    const std::string line = web::DescribeSessionCaps(o);
    std::printf("TorvaneWeb: %s\n", line.c_str());
    AppendDataLog(ReadDataFolder(programFolder).folder, kTraceLogName, line);
}

// What one client may hold (program ini [Http]). The connections are counted per socket
// peer (an IPv6 peer as its /64): behind a proxy, per the proxy.
void ReadHttpLimits(web::ServerOptions& o) {
    auto number = [](const char* key, size_t fallback) {
        return size_t(PositiveIniNumber("Http", key, static_cast<long long>(fallback)));
    };
    o.limits.maxPerAddress = number("MaxConnectionsPerAddress", o.limits.maxPerAddress);
    o.limits.maxConnections = number("MaxConnections", o.limits.maxConnections);
    o.uploadMaxBody = number("UploadMaxBytes", o.uploadMaxBody);
    o.threads = number("EventThreads", o.threads);
}

// The proxies whose X-Forwarded-For names the client (program ini [Http] TrustedProxies, a
// comma-separated list of addresses; none by default). Logged, with any item that is no address.
void ReadTrustedProxies(const std::string& programFolder, web::ServerOptions& o) {
    std::vector<std::string> refused;
    o.trustedProxies = web::http::TrustedProxies::Parse(ReadIniValue("Http", "TrustedProxies", ""), &refused);
    std::vector<std::string> lines;
    for (const auto& item : refused)
        lines.push_back("[Http] TrustedProxies: \"" + item.substr(0, 64) + "\" is no address and is left out");
    if (!o.trustedProxies.Empty()) {
        std::string list;
        for (const auto& a : o.trustedProxies.Addresses()) list += (list.empty() ? "" : ", ") + a;
        lines.push_back("Trusted proxies: " + list + " (their X-Forwarded-For names the client)");
    }
    for (const auto& line : lines) {
        std::printf("TorvaneWeb: %s\n", line.c_str());
        AppendDataLog(ReadDataFolder(programFolder).folder, kTraceLogName, line);
    }
}

// The database server's connections this process holds at once, in use and kept idle
// (program ini [Sessions] MaxDatabaseConnections): sessions share them between their events,
// and an event that finds them all in use waits its turn. Logged with where it comes from,
// and again whenever the database server's answer changes the bound (it is asked again now and
// then, so an answer that changes nothing writes nothing).
void BoundDatabaseConnections(const std::string& programFolder, const web::SessionOptions& o) {
    const long long most = PositiveIniNumber("Sessions", "MaxDatabaseConnections", kDefaultDatabaseConnections);
    db::pgpool::SetLinger(o.connectionIdle);  // one nobody used for this long is closed
    db::pgpool::SetMostInUse(size_t(most), kConnectionTurnWait);
    const std::string folder = ReadDataFolder(programFolder).folder;
    const std::string line = "Database server connections: at most " + std::to_string(most) +
                             " at once, shared by the sessions between their events (an event waits its turn)";
    std::printf("TorvaneWeb: %s\n", line.c_str());
    AppendDataLog(folder, kTraceLogName, line);
    db::pgpool::SetAllowanceReport(
        [folder, most, last = std::make_shared<std::atomic<long long>>(-1)](long long allowed) {
            const long long bound = std::min(most, allowed);
            if (last->exchange(bound) == bound) return;
            AppendDataLog(folder, kTraceLogName,
                          "Database server connections: the server allows this program " + std::to_string(allowed) +
                              " now (at most " + std::to_string(bound) + " at once)");
        });
}

}  // namespace

int RunTorvaneServer(const AppStartOptions& Options) {
    if (Options.programFolder.empty()) InitLibraryPaths();
    else InitLibraryPaths(Options.programFolder);
    RegisterApplication();
    RemoveAbandonedIniWrites(AppPath);
    try {
        TUniServerModule server;
        ProvisionDataSource(server.StartPath);
        RaiseOpenFiles(server.StartPath);

        web::ServerOptions o;
        o.port = server.Port;
        o.appDir = server.StartPath;
        o.sessions.title = server.Title;
        o.sessions.cacheRoot = server.StartPath + server.TempFolder + "cache";
        ReadSessionCaps(o.sessions);
        LogSessionCaps(server.StartPath, o.sessions);
        ReadHttpLimits(o);
        ReadTrustedProxies(server.StartPath, o);
        BoundDatabaseConnections(server.StartPath, o.sessions);
        // The server's last lines (at its end) still go to the trace log.
        struct LoggerReset {
            ~LoggerReset() { web::SetErrorLogger(nullptr); }
        } resetLogger;
        web::Server http(o);
        http.Sessions().SetStartHook([show = Options.showMainForm](web::Session& s) {
            TUniMainModule& m = StartMainModule(s);
            if (show) show(m);
        });
        http.Sessions().SetIdleHook([](web::Session& s) {
            if (auto* m = s.State<TUniMainModule>()) ReleaseIdleConnection(*m, s.Manager().Options().connectionIdle);
        });
        http.Sessions().SetEventEndHook([](web::Session& s) {
            if (auto* m = s.State<TUniMainModule>()) ReleaseSharedConnection(*m);
        });
        http.Sessions().SetQuestionHook([](web::Session& s) {
            auto* m = s.State<TUniMainModule>();
            return m && PauseForQuestion(*m);
        });
        http.Sessions().SetAdministratorHook([](web::Session& s) {
            return s.State<TUniMainModule>() && SessionUserIsAdministrator();
        });
        // Each event of a logged-in page: its account still stands as its login found it.
        http.Sessions().SetLoginCheck([](web::Session& s) { return !s.State<TUniMainModule>() || SessionLoginStands(); });
        // A line of no session's event (a refused page, the sweep) goes to the trace log as well.
        web::SetErrorLogger([folder = ReadDataFolder(server.StartPath).folder](const std::string& line) {
            if (GetMainModule()) WriteLog(line);
            else AppendDataLog(folder, kTraceLogName, line);
        });

        if (http.Bind() < 0) {
            std::fprintf(stderr, "TorvaneWeb: port %d is already used by another program.\n", server.Port);
            return 1;
        }
        std::printf("TorvaneWeb listening %d\n", http.Port());
        std::fflush(stdout);
        http.Run();
        return 0;
    } catch (const EServerStartError& e) {
        std::fprintf(stderr, "TorvaneWeb: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TorvaneWeb stopped: %s\n", e.what());
        return 1;
    }
}
