// Two server processes on one PostgreSQL database, waiters on both walking the main road at
// the same time: every bill and voucher number is drawn once, nothing is refused, and what
// the two servers committed is whole.
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;

class TwoServers : public ServerRoadTest {};

TEST_P(TwoServers, DrawDistinctBillAndVoucherNumbers) {
    constexpr int kWaiters = 4, kRounds = 3;
    load::ServerProcess first;
    StartWithRoom(first, 2 * kWaiters);
    if (HasFatalFailure()) return;
    load::ServerProcess second;  // stopped before the first, which drops the database
    std::string error;
    ASSERT_TRUE(second.PrepareSharing(testsupport::StagedAppDir(), first, error)) << error;
    ASSERT_TRUE(second.Launch(error)) << error;

    std::atomic<bool> stop{false};
    std::vector<Walker> walkers(2 * kWaiters);
    for (int i = 0; i < 2 * kWaiters; ++i) Walk(walkers[i], (i % 2 ? second : first).Port(), i + 1, kRounds, stop);
    for (auto& w : walkers) w.thread.join();
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_EQ(walkers[i].done, kRounds) << "waiter " << i << ": " << walkers[i].failure;

    auto db = first.OpenDatabase();
    EXPECT_EQ(db->queryValue("SELECT COUNT(DISTINCT Bill_id) FROM Bill").toInt64(), 2 * kWaiters * kRounds);
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM Vouchers WHERE Deleted = 0").toInt64(), 2 * kWaiters * kRounds);
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM Bill WHERE Dues <> 0").toInt64(), 0) << "every bill paid in full";
    ExpectWhole(*db, "after both servers' waiters");
    second.Stop();
}

// Two processes share a database only on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, TwoServers, ::testing::Values("postgres"), ::serverroad::EngineName);

}  // namespace
