// The power cut in the evening rush: the running server killed (SIGKILL) at a random moment
// while waiters save bills and take payments over the browser's protocol, then started again
// on the same data, a few times over. Each waiter keeps its table from round to round and
// serves it as the kill left it. What was committed is whole each time, and after the last
// restart every table is served to the end.
#include <cstdio>
#include <random>

#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;

class ServerCrash : public ServerRoadTest {};

TEST_P(ServerCrash, KilledMidRequestLeavesBillsAndVouchersWhole) {
    constexpr int kRounds = 5, kWaiters = 4;
    load::ServerProcess server;
    StartWithRoom(server, kWaiters);
    if (HasFatalFailure()) return;
    std::mt19937 rnd(2026);
    int walks = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> stop{false};
        std::vector<Walker> walkers(kWaiters);
        for (int i = 0; i < kWaiters; ++i) Walk(walkers[i], server.Port(), i + 1, 1000, stop);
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
    std::vector<Walker> after(kWaiters);
    for (int i = 0; i < kWaiters; ++i) Walk(after[i], server.Port(), i + 1, 1, stop);
    for (int i = 0; i < kWaiters; ++i) {
        after[i].thread.join();
        EXPECT_EQ(after[i].done, 1) << "table " << i + 1 << ": " << after[i].failure;
    }
    ExpectWhole(*db, "after the restart");
    ExpectEveryTableServed(*db, "after the restart");
}

TORVANE_SERVER_ENGINES(ServerCrash);

}  // namespace
