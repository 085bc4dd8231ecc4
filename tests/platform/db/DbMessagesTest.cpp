// A user never reads an engine's, a driver's or the data layer's own text: each failure of the
// data layer has a text in both languages by its SQLSTATE (the whole code first, then its
// class), the general one without; only a value refused with a text for users keeps its words.
#include "platform/db/DbMessages.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/DbError.h"
#include "platform/db/PostScope.h"
#include "tests/platform/db/EngineFixture.h"

namespace {

TEST(DbMessages, EachFailureHasAUserTextInBothLanguages) {
    const std::string raw = "server closed the connection unexpectedly";
    struct Case {
        std::string state;
        const char* english;
    } cases[] = {
        {db::sqlstate::kConnectionLost,
         "The connection to the database was lost or cannot be made at the moment; nothing of this action was saved. "
         "What you typed is kept: please try again in a few seconds."},
        {db::sqlstate::kCannotConnect,
         "The connection to the database was lost or cannot be made at the moment; nothing of this action was saved. "
         "What you typed is kept: please try again in a few seconds."},
        {db::sqlstate::kCommittedNotFlushed,
         "The save is stored, but the server's disk reported an error while writing it. Please tell the administrator "
         "to check the disk."},
        {db::sqlstate::kWritesStopped,
         "Nothing was saved: the server's disk reported an error, and the database takes no changes until it has been "
         "checked. Reading goes on. Please tell the administrator."},
        {db::sqlstate::kCommitOutcomeUnknown,
         "The connection to the database was lost while this action was being stored; it may have been stored. Look at "
         "what is stored before doing it again."},
        {db::sqlstate::kDiskFull, "Nothing was saved: the server's disk is full. Please tell the administrator."},
        {"53200", "The database is busy at the moment. Please try again in a few seconds."},
        {"58030",
         "The server's disk reported an error; the action was not carried out. Please tell the administrator."},
        {"23505", "This record exists already and cannot be stored twice."},
        {"23514", "The data breaks a rule of the database and was not stored."},
        {"53300", "The database is busy at the moment. Please try again in a few seconds."},
        {"HY000", "The database could not carry out this action. The details are in the server's log."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        db::DbError e(raw, c.state);
        EXPECT_FALSE(db::IsWrittenForUsers(e));
        EXPECT_EQ(db::UserMessage(e, false), c.english);
        const std::string arabic = db::UserMessage(e, true);
        EXPECT_FALSE(arabic.empty());
        EXPECT_NE(arabic, c.english);
        EXPECT_EQ(arabic.find(raw), std::string::npos);
    }
    db::ValueRefused refused("'8x' is not a valid integer value");
    EXPECT_TRUE(db::IsWrittenForUsers(refused));
    EXPECT_EQ(db::UserMessage(refused, true), "'8x' is not a valid integer value");  // no Arabic text of its own
    db::ValueRefused both("'8x' is not a valid integer value", "'8x' ليست قيمة عددية صحيحة");
    EXPECT_EQ(db::UserMessage(both, false), "'8x' is not a valid integer value");
    EXPECT_EQ(db::UserMessage(both, true), "'8x' ليست قيمة عددية صحيحة");
    EXPECT_EQ(db::UserMessage(std::runtime_error("x"), false), "");
}

TEST(DbMessages, TheDataLayersOwnTextGetsTheGeneralText) {
    db::DbError own("db: Cannot perform this operation on a closed dataset");
    EXPECT_FALSE(db::IsWrittenForUsers(own));
    EXPECT_EQ(db::UserMessage(own, false),
              "The database could not carry out this action. The details are in the server's log.");
    EXPECT_EQ(db::UserMessage(own, true), "تعذر على قاعدة البيانات تنفيذ هذه العملية. التفاصيل في سجل الخادم.");
}

// A save whose write finds the disk full stores nothing, and the user is told that nothing was
// saved because the server's disk is full, and whom to call; once there is space again the same
// save is stored. On SQLite the file may not grow (the engine's own refusal); on PostgreSQL the
// server refuses as a full disk makes it.
class DiskFull : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("CREATE TABLE Notes (Id integer primary key, Body text)");
        if (isPg())
            conn->execute(
                "CREATE FUNCTION no_space() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'could not extend file: No "
                "space left on device' USING ERRCODE = 'disk_full'; END $$ LANGUAGE plpgsql;"
                "CREATE TRIGGER full_disk BEFORE INSERT ON Notes FOR EACH ROW WHEN (length(NEW.Body) > 1000) "
                "EXECUTE FUNCTION no_space()");
    }
    // A small note and a large one in one save; on SQLite the file may not grow past its size
    // unless Space.
    void Save(bool Space) {
        db::PostScope::run(*conn, [&] {
            conn->execute("INSERT INTO Notes VALUES (1, 'small')");
            if (!isPg())
                conn->execute("PRAGMA max_page_count = " +
                              (Space ? std::string("1073741823") : conn->queryValue("PRAGMA page_count").toString()));
            conn->execute("INSERT INTO Notes VALUES (?, ?)", {db::Variant(2), db::Variant(std::string(200000, 'x'))});
        });
    }
};

TEST_P(DiskFull, ASaveThatFindsTheDiskFullStoresNothingAndSaysSo) {
    try {
        Save(false);
        ADD_FAILURE() << "the save was stored on a full disk";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), db::sqlstate::kDiskFull) << e.what();
        EXPECT_EQ(db::UserMessage(e, false),
                  "Nothing was saved: the server's disk is full. Please tell the administrator.");
        EXPECT_EQ(db::UserMessage(e, true), "لم يتم الحفظ: قرص الخادم ممتلئ. يرجى إبلاغ مدير النظام.");
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->queryValue("SELECT COUNT(*) FROM Notes").toInt(), 0);

    if (isPg()) conn->execute("DROP TRIGGER full_disk ON Notes");
    Save(true);
    EXPECT_EQ(conn->queryValue("SELECT COUNT(*) FROM Notes").toInt(), 2);
}

TORVANE_BOTH_ENGINES(DiskFull);

}  // namespace
