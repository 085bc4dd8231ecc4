// What a page costs the server before and after someone logs in, and how many pages nobody
// logged into it holds before it refuses new ones. Starts the staged TorvaneWeb (see
// bench/README.md, "bench_sessions"), opens pages that stay at the login, then logs waiters in,
// reading the server's resident memory and open descriptors after each stage.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/load/ServerProcess.h"
#include "bench/load/Waiter.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"

namespace {

int OpenDescriptors(int pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

struct Reading {
    long kb;
    int fds;
};

}  // namespace

int main(int argc, char** argv) {
    std::string engine = "sqlite", app = "build/app";
    int pages = 500, waiters = 20, most = 5000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--engine") engine = v;
        else if (k == "--app") app = v;
        else if (k == "--pages") pages = std::atoi(v.c_str());
        else if (k == "--waiters") waiters = std::atoi(v.c_str());
        else if (k == "--most") most = std::atoi(v.c_str());
    }
    load::ServerProcess server;
    std::string error;
    if (!server.Prepare(app, engine, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return engine == "postgres" && error.find("TORVANE_TEST_PG") != std::string::npos ? 77 : 1;
    }
    // One client address here: its cap is raised so that the server's own cap shows.
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Sessions", "MaxAnonymousPerAddress", 100000);
    WriteIniValue("Sessions", "MaxLoginsPerUser", 100000);  // every waiter logs in as admin
    WriteIniValue("Sessions", "MaxLoginsPerAddress", 100000);
    if (!server.Launch(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto read = [&] { return Reading{server.ResidentKb(), OpenDescriptors(server.Pid())}; };
    {
        load::Waiter first(server.Port());
        first.Start();
    }
    const Reading idle = read();

    for (int i = 0; i < pages; ++i) {
        load::Waiter page(server.Port());
        if (!page.Start().ok) {
            std::fprintf(stderr, "page %d refused\n", i);
            return 1;
        }
    }
    usleep(200000);
    const Reading anonymous = read();

    for (int i = 0; i < waiters; ++i) {
        load::Waiter w(server.Port());
        load::StepResult r = w.Start();
        if (r.ok) r = w.Login("admin", "admin");
        if (!r.ok) {
            std::fprintf(stderr, "waiter %d: %s\n", i, r.failure.c_str());
            return 1;
        }
    }
    usleep(200000);
    const Reading loggedIn = read();

    int held = 1 + pages + waiters;
    for (; held < most; ++held) {
        load::Waiter page(server.Port());
        if (!page.Start().ok) break;
    }
    const Reading full = read();

    std::printf("engine %s\n", engine.c_str());
    std::printf("idle (1 page):            %7ld kB, %4d descriptors\n", idle.kb, idle.fds);
    std::printf("+%d anonymous pages:     %7ld kB, %4d descriptors  (%.1f kB, %.2f descriptors per page)\n", pages,
                anonymous.kb, anonymous.fds, double(anonymous.kb - idle.kb) / pages,
                double(anonymous.fds - idle.fds) / pages);
    std::printf("+%d logged-in sessions:   %7ld kB, %4d descriptors  (%.1f kB, %.2f descriptors per session)\n",
                waiters, loggedIn.kb, loggedIn.fds, double(loggedIn.kb - anonymous.kb) / waiters,
                double(loggedIn.fds - anonymous.fds) / waiters);
    std::printf("sessions held when the next page was refused: %d%s (%ld kB, %d descriptors)\n", held,
                held >= most ? " (none refused up to --most)" : "", full.kb, full.fds);
    return 0;
}
