// The load driver's server child: when another program takes the chosen port before the server
// binds it, the server starts on another port, and still on the run's own database.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;

class ServerLaunch : public ServerRoadTest {};

TEST_P(ServerLaunch, APortTakenMeanwhileKeepsTheRunsDatabase) {
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    const int taken = server.Port();
    // Another program listening on it (beside the driver's own reservation of the port).
    const int stranger = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(stranger, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(taken));
    ASSERT_EQ(::bind(stranger, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(stranger, 4), 0);
    ASSERT_TRUE(server.Launch(error)) << error;
    ::close(stranger);
    EXPECT_NE(server.Port(), taken);

    load::Waiter first(server.Port());
    ASSERT_TRUE(first.Start().ok);
    ASSERT_TRUE(server.SeedRoom(1, serverroad::kItems, error)) << error;
    load::Waiter w(server.Port());
    load::StepResult r = w.Start();
    if (r.ok) r = w.Login("admin", "admin");
    ASSERT_TRUE(r.ok) << r.failure;
    // The room laid out in the run's database is the one the server shows.
    EXPECT_NE(w.NameStartingWith("Tile_1_"), "");
}

TORVANE_SERVER_ENGINES(ServerLaunch);

}  // namespace
