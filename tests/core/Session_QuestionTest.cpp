// A blocking question and the session's database connection: while a person decides, a
// database server's connection goes back to the pool for others and the handler goes on
// after the answer as if it had kept it; a question asked inside a save waits only so long,
// and the save is then rolled back as a failed one is.
#include <gtest/gtest.h>

#include <chrono>

#include "complib/T11_Msg.h"
#include "core/Session_Connect.h"
#include "platform/db/PgIdlePool.h"
#include "platform/db/PostScope.h"
#include "tests/core/Core_TestSession.h"
#include "tests/platform/db/EngineFixture.h"
#include "tests/support/Eventually.h"

namespace {

using namespace std::chrono_literals;

class SessionQuestion : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn->execute("CREATE TABLE Q (Id integer)");
        web::HarnessOptions o;
        o.questionInTransaction = 200ms;
        h = coretest::StartCoreSession([this](TUniMainModule& m) { m.Conn.Adopt(open()); }, o);
        h->Manager().SetQuestionHook([](web::Session& s) { return PauseForQuestion(*s.State<TUniMainModule>()); });
        module = h->GetSession().State<TUniMainModule>();
    }
    long long Rows() { return conn->queryValue("SELECT count(*) FROM Q").toInt(); }

    std::unique_ptr<web::Harness> h;
    TUniMainModule* module = nullptr;
};

TEST_P(SessionQuestion, TheConnectionIsFreeWhileTheQuestionWaitsAndTheHandlerGoesOnAfter) {
    db::Connection& c = *module->Conn.Connection();
    const size_t before = db::pgpool::InUseCount();
    bool answered = false;
    h->Run([&] {
        c.queryValue("SELECT count(*) FROM Q");
        answered = Sure("Go on?", false);
        c.execute("INSERT INTO Q VALUES (1)");
    });
    ASSERT_TRUE(h->PendingPrompt());
    if (isPg()) EXPECT_EQ(db::pgpool::InUseCount(), before - 1);  // the session's went back
    h->Answer(os::kAnswerYes);
    EXPECT_TRUE(answered);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(h->Messages().empty());
}

TEST_P(SessionQuestion, AQuestionInsideASaveIsWithdrawnAfterItsTimeAndTheSaveRollsBack) {
    db::Connection& c = *module->Conn.Connection();
    bool wentOn = false;
    h->Run([&] {
        db::PostScope::run(c, [&] {
            c.execute("INSERT INTO Q VALUES (2)");
            Sure("Keep it?", false);
            wentOn = true;
        });
    });
    ASSERT_TRUE(testsupport::Eventually([&] { return !h->PendingPrompt(); }));
    h->Answer(os::kAnswerYes);  // too late
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"The question was not answered in time: the action was "
                                                      "cancelled and nothing of it was saved."});
}

TORVANE_BOTH_ENGINES(SessionQuestion);

}  // namespace
