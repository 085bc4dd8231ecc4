/*
 * Tests the recalculation lock. It covers ChooseRecalc's decision from a lock record and the
 * current date and time, and elapsed minutes across days. It also covers the start and end stamps
 * written into one user's Settings rows, and WaitForRecalc polling until another recalculation
 * ends or the time-out passes. Times are hhmm integers, so 2200 is 22:00.
 */
#include "restaurant/Recalc_Lock.h"

#include <gtest/gtest.h>

#include "tests/restaurant/FloorFixture.h"

namespace {

using floortest::FloorDbTest;

TEST(RecalcLock, ChoosesTheLoadByTheLockState) {
    struct Case {
        const char* name;
        TRecalcLock lock;
        TDateTimeInts now;
        TRecalcChoice choice;
        bool clockBack;
    };
    // Each lock lists start date and time, end date and time, and the time-out in minutes. Worked
    // example: started at 10:00 with no end, 10:03 is 3 minutes in, under 5, so Wait; at 10:05 the
    // elapsed 5 is no longer under it, so Recalc. An end earlier the same day gives Cached, an
    // earlier day gives Recalc, and a now before the stamps sets ClockWentBack.
    const Case cases[] = {
        {"never", {0, 0, 0, 0, 5}, {20260314, 1000}, TRecalcChoice::Recalc, false},
        {"stale", {20260312, 1000, 20260312, 1001, 5}, {20260314, 900}, TRecalcChoice::Recalc, false},
        {"finished", {20260314, 900, 20260314, 901, 5}, {20260314, 1000}, TRecalcChoice::Cached, false},
        {"ended yesterday 22:00, now 23:30",
         {20260313, 2155, 20260313, 2200, 5},
         {20260314, 2330},
         TRecalcChoice::Recalc,
         false},
        {"ended today 23:10, now 23:30",
         {20260314, 2305, 20260314, 2310, 5},
         {20260314, 2330},
         TRecalcChoice::Cached,
         false},
        {"running", {20260314, 1000, 0, 0, 5}, {20260314, 1003}, TRecalcChoice::Wait, false},
        {"running across midnight", {20260313, 2358, 0, 0, 5}, {20260314, 1}, TRecalcChoice::Wait, false},
        {"abandoned at the time-out", {20260314, 1000, 0, 0, 5}, {20260314, 1005}, TRecalcChoice::Recalc, false},
        {"abandoned yesterday", {20260313, 1000, 0, 0, 5}, {20260314, 900}, TRecalcChoice::Recalc, false},
        {"clock set back", {20260314, 1000, 20260314, 1001, 5}, {20260314, 930}, TRecalcChoice::Recalc, true},
        {"start tomorrow", {20260315, 800, 0, 0, 5}, {20260314, 930}, TRecalcChoice::Recalc, true},
        {"month boundary", {20260228, 2358, 0, 0, 5}, {20260301, 1}, TRecalcChoice::Wait, false},
    };
    for (const Case& c : cases) {
        TRecalcDecision d = ChooseRecalc(c.lock, c.now);
        EXPECT_EQ(d.Choice, c.choice) << c.name;
        EXPECT_EQ(d.ClockWentBack, c.clockBack) << c.name;
    }
    // From 10:00 one day to 9:00 the next is 23 hours, 1380 minutes. From 23:58 to 00:01 is 3
    // minutes.
    EXPECT_EQ(RecalcElapsedMinutes({20260313, 1000, 0, 0, 5}, {20260314, 900}), 1380);
    EXPECT_EQ(RecalcElapsedMinutes({20260313, 2358, 0, 0, 5}, {20260314, 1}), 3);
}

class RecalcLockDb : public FloorDbTest {
protected:
    // Reads one Settings value as an integer for the given setting id and user.
    int Stored(int id, int user) {
        return Int("SELECT Setting_value FROM Settings WHERE Setting_id = " + std::to_string(id) +
                   " AND User_ID = " + std::to_string(user));
    }
};

TEST_P(RecalcLockDb, StampsTouchOnlyTheUsersLockRows) {
    // Row 108 of user 7 and the end stamp of user 8 are there to show that the stamps leave other
    // settings and other users alone.
    conn->execute(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) "
        "VALUES (108, 'LockDesktop', 'True', 0, 7), (112, 'Recalc_EndDate', '20260101', 0, 8)");
    TAppSetupDataRec session;
    session.LockDesktop = false;  // the session's copy differs from the row and must not be written
    // Marking the start stores the date in 110 and 1000 in 111 for user 7, sets 112 to 0 and
    // updates the session's copy.
    MarkRecalcStart(Db(7), session);
    EXPECT_EQ(session.Recalc_StartDate, 20260314);
    EXPECT_EQ(session.Recalc_EndDate, 0);
    EXPECT_EQ(Stored(110, 7), 20260314);
    EXPECT_EQ(Stored(111, 7), 1000);
    EXPECT_EQ(Stored(112, 7), 0);

    SetClock(20260314, 1002);
    MarkRecalcEnd(Db(7), session);
    EXPECT_EQ(Stored(112, 7), 20260314);
    EXPECT_EQ(Stored(113, 7), 1002);
    // User 7 ends with five rows: 108 plus the four stamps 110 to 113. Row 108 keeps its text
    // although the session copy says false.
    EXPECT_EQ(Int("SELECT COUNT(*) FROM Settings WHERE User_ID = 7"), 5);
    EXPECT_EQ(Value("SELECT Setting_value FROM Settings WHERE Setting_id = 108").toString(), "True");
    EXPECT_EQ(Stored(112, 8), 20260101);

    TRecalcLock read = ReadRecalcLock(Db(7));
    EXPECT_EQ(read.StartTime, 1000);
    EXPECT_EQ(read.EndTime, 1002);
    EXPECT_EQ(read.TimeOut, 5);
}

TEST_P(RecalcLockDb, WaitEndsWhenTheOtherRecalculationEnds) {
    TAppSetupDataRec other;
    MarkRecalcStart(OtherDb(7), other);
    TRecalcLock lock = ReadRecalcLock(Db(7));
    int looks = 0, pauses = 0;
    // WaitForRecalc takes a pause callback and a look callback and keeps going while the lock has
    // no end. The third pause ends the other recalculation, which gives four looks and three
    // pauses. The lock comes back carrying the end date.
    TRecalcWait w = WaitForRecalc(
        Db(7), lock,
        [&] {
            if (++pauses == 3) MarkRecalcEnd(OtherDb(7), other);
        },
        [&] { ++looks; });
    EXPECT_TRUE(w.Ended);
    EXPECT_FALSE(w.TimedOut);
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(looks, 4);
    EXPECT_EQ(lock.EndDate, 20260314);
}

TEST_P(RecalcLockDb, WaitTimesOutOnceTheElapsedMinutesExceedTheTimeOut) {
    TAppSetupDataRec other;
    MarkRecalcStart(OtherDb(7), other);  // 10:00, never ended
    TRecalcLock lock = ReadRecalcLock(Db(7));
    SetClock(20260314, 1003);
    // The pause only moves the test clock. With the start at 10:00 and a 5-minute time-out, the
    // wait gives up once the elapsed minutes exceed 5, which leaves the clock at 10:06.
    TRecalcWait w = WaitForRecalc(Db(7), lock, [] { os::AdvanceTestClock(30); });
    EXPECT_TRUE(w.TimedOut);
    EXPECT_FALSE(w.Ended);
    EXPECT_EQ(NowAsDateTimeInts().Time, 1006);
}

TORVANE_BOTH_ENGINES(RecalcLockDb);

}  // namespace
