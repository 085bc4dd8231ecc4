// The power cut in the evening rush: the running server killed (SIGKILL) at a random moment
// while waiters save bills and take payments over the browser's protocol, then started again
// on the same data, a few times over. What was committed is whole each time, and after the
// last restart a waiter walks the whole road again.
#include <cstdio>
#include <random>

#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;

class ServerCrash : public ServerRoadTest {};

TEST_P(ServerCrash, KilledMidRequestLeavesBillsAndVouchersWhole) {
    constexpr int kRounds = 5, kWaiters = 4;
    load::ServerProcess server;
    // Tables of their own for each round (one killed mid-bill stays busy) and one for the end.
    StartWithRoom(server, kRounds * kWaiters + 1);
    if (HasFatalFailure()) return;
    std::mt19937 rnd(2026);
    int walks = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> stop{false};
        std::vector<Walker> walkers(kWaiters);
        for (int i = 0; i < kWaiters; ++i) Walk(walkers[i], server.Port(), round * kWaiters + i + 1, 1000, stop);
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + rnd() % 900));
        server.Kill();
        stop = true;
        for (auto& w : walkers) {
            w.thread.join();
            walks += w.done;
        }
        ExpectWhole(*server.OpenDatabase(), "after kill " + std::to_string(round));
        std::printf("round %d: %d walks so far\n", round, walks);
        std::string error;
        ASSERT_TRUE(server.Launch(error)) << error;
    }
    auto db = server.OpenDatabase();
    // The kills came while bills were saved and paid.
    EXPECT_GT(walks, 0);
    EXPECT_GT(db->queryValue("SELECT COUNT(*) FROM Vouchers").toInt64(), 0);

    std::atomic<bool> stop{false};
    Walker after;
    Walk(after, server.Port(), kRounds * kWaiters + 1, 1, stop);
    after.thread.join();
    EXPECT_EQ(after.done, 1) << after.failure;
    ExpectWhole(*db, "after the restart");
}

TORVANE_SERVER_ENGINES(ServerCrash);

}  // namespace
