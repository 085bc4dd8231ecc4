// The program ini sets what one client address may hold: behind a proxy every browser comes
// from one address, and the staged TorvaneWeb takes the cap it is given.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "bench/load/ServerProcess.h"
#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/platform/web/RawSocket.h"
#include "tests/support/TempDir.h"

namespace {

// The status the server answers a page request with on a new connection; -1: none.
int PageStatus(int fd) {
    ::send(fd, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 27, MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    char buf[32] = "";
    if (::poll(&p, 1, 2000) <= 0 || ::recv(fd, buf, sizeof(buf) - 1, 0) < 12) return -1;
    return std::atoi(buf + 9);
}

TEST(ServerHttpLimits, TheIniSetsTheConnectionsOfOneAddress) {
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), "sqlite", error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Http", "MaxConnectionsPerAddress", 3);
    ASSERT_TRUE(server.Launch(error)) << error;
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(webtest::DialLoopback(server.Port(), "127.0.0.5"));
        EXPECT_EQ(PageStatus(held.back()), 200) << i;
    }
    int fourth = webtest::DialLoopback(server.Port(), "127.0.0.5");
    EXPECT_EQ(PageStatus(fourth), 503);
    ::close(fourth);
    int other = webtest::DialLoopback(server.Port(), "127.0.0.6");
    EXPECT_EQ(PageStatus(other), 200);
    ::close(other);
    for (int fd : held) ::close(fd);
    server.Stop();
    InitLibraryPaths();
}

}  // namespace
