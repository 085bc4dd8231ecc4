#include "app/App_Start.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "complib/T11_Globals.h"
#include "core/Screen_Registry.h"
#include "platform/db/PgIdlePool.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/web/SessionManager.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

namespace {

// A start sets up the process-wide connection pool for its server; the tests after these in the
// same process expect it as a program that never started a server has it.
class AppStart : public testing::Test {
protected:
    void TearDown() override {
        db::pgpool::SetAllowanceReport(nullptr);
        db::pgpool::SetMostInUse(0, std::chrono::milliseconds(0));
        db::pgpool::SetLinger(std::chrono::milliseconds(0));
        db::pgpool::CloseAll();
    }
};

TEST_F(AppStart, ANonNumericPortStopsTheStartAndLeavesTheIniAlone) {
    testsupport::TempDir dir;
    const std::string ini = dir.str() + "/TorvaneWeb.ini";
    os::IniWriteString(ini, "Port", "HTTP", "80a");
    std::string before;
    ASSERT_TRUE(os::ReadWholeFile(ini, before));
    AppStartOptions o;
    o.programFolder = dir.str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTorvaneServer(o), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"80a\""), std::string::npos) << err;
    std::string after;
    ASSERT_TRUE(os::ReadWholeFile(ini, after));
    EXPECT_EQ(after, before);
    // The registries were filled before the server module was made.
    EXPECT_EQ(ScreenRegistry().Entries().size(), 39u);
    InitLibraryPaths();
}

// A start removes the temporary files that ini writes of a killed run left beside the program
// ini and Database.ini, those named with the starting process's own id included (an earlier run
// of the same id, as a server that is always process 1 in its container). It keeps those of a
// writer still running, and every file that is no ini write's of the program, whatever its name
// looks like.
TEST_F(AppStart, TemporaryIniFilesOfAKilledRunGoAtStart) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    os::IniWriteString(dir.str() + "/TorvaneWeb.ini", "Port", "HTTP", "80a");  // the start stops there
    const pid_t gone = testsupport::EndedProcessId();
    ASSERT_GT(gone, 0);
    const testsupport::RunningProcess writer;
    const pid_t running = writer.Id();
    ASSERT_GT(running, 0);
    auto tmp = [](pid_t pid, int n) { return ".tmp-" + std::to_string(pid) + "-" + std::to_string(n); };
    const fs::path data = dir.path() / "files";
    fs::create_directories(data);
    const std::vector<fs::path> left{dir.path() / ("TorvaneWeb.ini" + tmp(gone, 0)),
                                     dir.path() / ("TorvaneWeb.ini" + tmp(gone, 7)),
                                     data / ("Database.ini" + tmp(gone, 1)),
                                     dir.path() / ("TorvaneWeb.ini" + tmp(::getpid(), 2)),
                                     data / ("Database.ini" + tmp(::getpid(), 3))};
    const std::vector<fs::path> kept{dir.path() / ("TorvaneWeb.ini" + tmp(running, 2)),
                                     data / ("Database.ini" + tmp(running, 4)),
                                     dir.path() / "menu.tmp-2024-06",
                                     data / "Torvane.db.tmp-31337-1",
                                     data / "backup-2024.zip.tmp-4000000-2",
                                     data / ("Torvane.db" + tmp(gone, 1)),
                                     dir.path() / ("MyTorvaneWeb.ini" + tmp(gone, 1)),
                                     dir.path() / ("TorvaneWeb.ini" + tmp(gone, 1) + ".bak"),
                                     dir.path() / ("TorvaneWeb.ini.tmp-" + std::to_string(gone))};
    for (const fs::path& f : left) std::ofstream(f) << "[Port]";
    for (const fs::path& f : kept) std::ofstream(f) << "[Port]";
    AppStartOptions o;
    o.programFolder = dir.str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTorvaneServer(o), 1);
    testing::internal::GetCapturedStderr();
    InitLibraryPaths();
    for (const fs::path& f : left) EXPECT_FALSE(fs::exists(f)) << f;
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

// A start removes the session folders under temp/cache that an earlier run left, but never those
// of a server still running on the same program folder: here a second start that then finds the
// port taken.
TEST_F(AppStart, SessionFoldersOfAnEarlierRunGoAtStartAndARunningServersStay) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t size = sizeof a;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &size), 0);
    os::IniWriteString(dir.str() + "/TorvaneWeb.ini", "Port", "HTTP", std::to_string(ntohs(a.sin_port)));
    AppStartOptions o;
    o.programFolder = dir.str();
    const fs::path cache = dir.path() / "temp" / "cache";
    const fs::path left = cache / "00112233aabbccdd";

    web::SessionOptions running;
    running.cacheRoot = cache;
    running.sweepInterval = std::chrono::milliseconds(0);
    auto server = std::make_unique<web::SessionManager>(running);
    const fs::path live = server->Create("10.0.0.1")->CacheFolder() / "R-1.pdf";
    std::ofstream(live) << "%PDF";
    fs::create_directories(left);
    std::ofstream(left / "R-1.pdf") << "%PDF";
    auto start = [&] {  // quietly
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = RunTorvaneServer(o);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return code;
    };
    EXPECT_EQ(start(), 1);
    EXPECT_TRUE(fs::exists(live)) << "a second start removed a running server's file";
    server.reset();  // the running server stops
    EXPECT_EQ(start(), 1);
    ::close(holder);
    InitLibraryPaths();
    EXPECT_FALSE(fs::exists(left));
}

}  // namespace
