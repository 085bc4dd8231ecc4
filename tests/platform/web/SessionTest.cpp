// Events of sessions: one at a time per session, in parallel across sessions; blocking
// questions; silent aborts and errors; time-out and restart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <thread>

#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/os/Abort.h"
#include "platform/os/Prompt.h"
#include "platform/web/Buttons.h"
#include "platform/web/Dialogs.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "tests/platform/db/EngineFixture.h"
#include "tests/support/Eventually.h"

using namespace web;
using namespace std::chrono_literals;

namespace {

// A click stays inside its handler until the test lets it go.
class Busy : public Form {
public:
    Busy() : Form("Busy") {
        slow->OnClick = [this](Control&) {
            int now = ++inside;
            maxInside = std::max(maxInside.load(), now);
            testsupport::Eventually([this] { return letGo.load(); });
            --inside;
        };
    }
    Button* slow = new Button(this, "slow");
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<bool> letGo{false};
};

// An event's number arguments beyond a billion either way are dropped before any handler
// sees them, at the very ends of the 64-bit range too; fields of the wrong type are refused.
TEST(WebSession, AnEventsArgumentsOutsideTheirBoundAreDropped) {
    struct Case {
        const char* args;
        bool kept;
    } cases[] = {
        {R"({"x": 1000000000})", true},
        {R"({"x": -1000000000})", true},
        {R"({"x": 1000000001})", false},
        {R"({"x": -1000000001})", false},
        {R"({"x": -9223372036854775808})", false},  // its negation does not exist
        {R"({"x": 9223372036854775807})", false},
        {R"({"x": 18446744073709551615})", false},  // read as a signed number it is -1
        {R"({"x": 1.5})", false},
        {R"({"x": "12"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EventRequest e = EventRequest::FromJson(json{{"type", "click"}, {"args", json::parse(c.args)}});
        EXPECT_EQ(e.args.contains("x"), c.kept);
    }
    EXPECT_THROW(EventRequest::FromJson(json::parse(R"({"control": -1})")), std::invalid_argument);
}

TEST(WebSession, EventsOfOneSessionRunOneAtATimeAndSessionsInParallel) {
    Harness a, b;
    auto& fa = a.Open<Busy>();
    auto& fb = b.Open<Busy>();
    std::vector<std::future<void>> runs;
    // Two events of session a (through its Session directly, as two HTTP threads would).
    for (int i = 0; i < 2; ++i)
        runs.push_back(std::async(std::launch::async, [&] {
            EventRequest e;
            e.form = fa.Id();
            e.control = fa.slow->Id();
            e.type = "click";
            a.GetSession().PostEvent(e);
        }));
    runs.push_back(std::async(std::launch::async, [&] { b.Click(*fb.slow); }));
    // b's event runs beside one of a's, and a's second waits for its first.
    EXPECT_TRUE(testsupport::Eventually([&] { return fa.inside == 1 && fb.inside == 1; }));
    fa.letGo = fb.letGo = true;
    for (auto& r : runs) r.get();
    EXPECT_EQ(fa.maxInside, 1);
}

class Counter : public Form {
public:
    // Each click adds Grow labels: a reply of a few hundred bytes, or one far larger.
    explicit Counter(int Grow = 0) : Form("Counter") {
        add->OnClick = [this, Grow](Control&) {
            ++count;
            for (int i = 0; i < Grow; ++i)
                (new Label(this, "l" + std::to_string(count) + "_" + std::to_string(i)))
                    ->SetCaption({"row " + std::to_string(i * 7919 % 1000), ""});
        };
    }
    Button* add = new Button(this, "add");
    int count = 0;
};

TEST(WebSession, ARepeatedRequestGetsTheFirstReplyAndDoesNotRunAgain) {
    for (int grow : {0, 2000}) {
        SCOPED_TRACE(grow);
        Harness h;
        auto& f = h.Open<Counter>(grow);
        EventRequest e;
        e.form = f.Id();
        e.control = f.add->Id();
        e.type = "click";
        e.seq = 5;
        json first = h.GetSession().PostEvent(e);
        json again = h.GetSession().PostEvent(e);  // sent again after a lost connection
        EXPECT_EQ(first, again);
        if (grow) {
            EXPECT_GT(first.dump().size(), 100000u);
        }
        e.seq = 4;
        h.GetSession().PostEvent(e);  // an older request
        EXPECT_EQ(f.count, 1);
        e.seq = 6;
        h.GetSession().PostEvent(e);
        EXPECT_EQ(f.count, 2);
    }
}

TEST(WebSession, ASessionThatNeverStartedGoesSooner) {
    Harness h({.idleTimeout = std::chrono::minutes(30)});
    auto started = h.Manager().Create("10.0.0.9");
    auto never = h.Manager().Create("10.0.0.8");
    started->Start(800, 600);
    SessionOptions o = h.Manager().Options();
    EXPECT_EQ(o.unstartedTimeout, std::chrono::minutes(1));
    h.Manager().SweepIdle();
    EXPECT_FALSE(never->Ended());  // not idle for a minute yet
}

class Asker : public Form {
public:
    Asker() : Form("Asker") {
        ask->OnClick = [this](Control&) {
            GetSession()->ShowMessage("before");
            os::BoxRequest q;
            q.caption = "Alert";
            q.text = "Delete it?";
            q.icon = os::BoxIcon::Question;
            q.buttons = os::BoxButtons::YesNo;
            q.defaultButton = 2;
            answers->push_back(os::CurrentPromptHost()->AskBlocking(q));
            label->SetCaption("answered");
            GetSession()->ShowMessage("after");
        };
    }
    Button* ask = new Button(this, "ask");
    Label* label = new Label(this, "label");
    // Outlives the form: a session that ends frees its forms.
    std::shared_ptr<std::vector<int>> answers = std::make_shared<std::vector<int>>();
};

TEST(WebSession, BlockingQuestionIsResumedByTheAnswer) {
    Harness h;
    auto& f = h.Open<Asker>();
    json r = h.Click(*f.ask);
    ASSERT_TRUE(r.contains("prompt"));
    EXPECT_EQ(r["prompt"]["text"], "Delete it?");
    EXPECT_EQ(r["prompt"]["default"], os::kAnswerNo);
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"before"});

    // Another event meanwhile is not run; it gets the question again.
    json again = h.Click(*f.ask);
    EXPECT_EQ(again["prompt"]["prompt"], r["prompt"]["prompt"]);

    json done = h.Answer(os::kAnswerYes);
    EXPECT_FALSE(done.contains("prompt"));
    EXPECT_EQ(*f.answers, std::vector<int>{os::kAnswerYes});
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"after"});
    EXPECT_EQ(h.CommandsOf("update").size(), 1u);

    h.Click(*f.ask);
    h.Answer(42);  // not one of the offered buttons
    EXPECT_EQ(f.answers->back(), os::kAnswerNo);
}

TEST(WebSession, QuestionAnswersNoWhenTheSessionTimesOut) {
    Harness h({.idleTimeout = 50ms});
    auto& f = h.Open<Asker>();
    auto answers = f.answers;
    h.Click(*f.ask);
    ASSERT_TRUE(h.PendingPrompt());
    std::this_thread::sleep_for(80ms);
    h.Manager().SweepIdle();
    h.GetSession().WaitFinished();
    EXPECT_EQ(*answers, std::vector<int>{os::kAnswerNo});
    EXPECT_TRUE(h.GetSession().Ended());
}

// Before a question waits, the application lets go of what a person's pause must not hold; a
// question it asks while holding a transaction is withdrawn after the time limit, and the event
// fails (as a failed statement would: the transaction rolls back) with a box that says so. A
// question on another page that holds nothing waits on meanwhile.
TEST(WebSession, AQuestionLetsGoFirstAndOneInsideATransactionHasATimeLimit) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "Arabic" : "English");
        Harness plain({.rightToLeft = rtl, .questionInTransaction = 200ms});
        Harness held(plain, "127.0.0.1");
        held.GetSession().SetRightToLeft(rtl);
        int letGo = 0;
        plain.Manager().SetQuestionHook([&](Session& s) {
            ++letGo;
            return &s == &held.GetSession();
        });
        auto& f = plain.Open<Asker>();
        auto& g = held.Open<Asker>();
        auto answers = g.answers;
        plain.Click(*f.ask);
        ASSERT_TRUE(plain.PendingPrompt());
        EXPECT_EQ(letGo, 1);
        held.Click(*g.ask);
        EXPECT_EQ(letGo, 2);
        ASSERT_TRUE(testsupport::Eventually([&] { return !held.PendingPrompt(); }));
        ASSERT_TRUE(plain.PendingPrompt());  // asked first, and no time limit of that kind
        plain.Answer(os::kAnswerYes);
        EXPECT_EQ(*f.answers, std::vector<int>{os::kAnswerYes});

        held.Answer(os::kAnswerYes);    // too late: the question was withdrawn
        EXPECT_TRUE(answers->empty());  // the handler did not go on
        const std::vector<std::string> shown = held.Messages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(),
                  rtl ? "لم تتم الإجابة على السؤال في الوقت المحدد، فتم إلغاء العملية ولم يتم حفظ شيء منها."
                      : "The question was not answered in time: the action was cancelled and nothing of "
                        "it was saved.");
    }
}

// A question nobody answers is withdrawn after its time as if No were chosen: one box in the
// page's language says that it waited too long and nothing was done, the handler goes on with No,
// its thread and its place are free, and an answer sent afterwards changes nothing.
TEST(WebSession, AQuestionNobodyAnswersIsWithdrawnAsNoAfterItsTime) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "Arabic" : "English");
        Harness h({.rightToLeft = rtl, .questionTimeout = 200ms});
        auto& f = h.Open<Asker>();
        h.Click(*f.ask);
        ASSERT_TRUE(h.PendingPrompt());
        EXPECT_EQ(h.Manager().Questions().Waiting(), 1u);
        ASSERT_TRUE(testsupport::Eventually([&] { return !h.PendingPrompt(); }));
        json reply = h.Answer(os::kAnswerYes);
        EXPECT_FALSE(reply.contains("prompt"));
        EXPECT_EQ(*f.answers, std::vector<int>{os::kAnswerNo});
        EXPECT_EQ(h.Messages(),
                  (std::vector<std::string>{
                      rtl ? "انتظر السؤال الإجابة وقتاً طويلاً فأُغلق، ولم يتم تنفيذ شيء."
                          : "The question waited too long for an answer and was closed: nothing was done.",
                      "after"}));
        EXPECT_EQ(f.label->Caption(), "answered");
        EXPECT_EQ(h.Manager().Questions().Waiting(), 0u);
        h.Click(*f.ask);  // the next event runs, and asks again
        EXPECT_TRUE(h.PendingPrompt());
    }
}

// A user holds a few questions waiting at once, across its pages and whatever the letter case of
// its name; all users together at most the server's share. A further question is not asked: its
// action stops where it would have asked, with one box in the page's language that says why.
// Another user still asks, and a place given back is taken again. An administrator (asked only
// once the share is taken; a failure to tell counts as not) is held by his own cap only.
TEST(WebSession, QuestionsWaitingAreCappedPerUserAndInAll) {
    const std::string userFull =
        "Questions are waiting for your answer on other pages. Answer the question open on "
        "another page first, then try again. Nothing of this action was done.";
    const std::string userFullAr =
        "لديك أسئلة مفتوحة على صفحات أخرى تنتظر إجابتك. أجب عن السؤال المفتوح على "
        "الصفحة الأخرى أولاً، ثم حاول مرة أخرى. لم يتم تنفيذ شيء من هذه العملية.";
    const std::string serverFull =
        "The server is waiting for answers to many questions at the moment. Please try "
        "again in a little while. Nothing of this action was done.";
    Harness server({.maxQuestions = 4});
    int askedWhetherAdministrator = 0;
    server.Manager().SetAdministratorHook([&](Session& s) {
        ++askedWhetherAdministrator;
        if (s.UserName() == "unknown") throw std::runtime_error("the accounts cannot be read");
        return s.UserName() == "owner";
    });
    struct Page {
        std::unique_ptr<Harness> h;
        Asker* form;
        bool Ask() { return h->Click(*form->ask).contains("prompt"); }
    };
    std::deque<Page> pages;
    auto open = [&](const std::string& user, bool rtl = false) -> Page& {
        auto h = std::make_unique<Harness>(server, "10.0.0.7");
        h->GetSession().SetSignedIn(true, user);
        h->GetSession().SetRightToLeft(rtl);
        Asker* form = &h->Open<Asker>();
        return pages.emplace_back(Page{std::move(h), form});
    };
    for (const char* user : {"staff", "Staff", "STAFF"}) ASSERT_TRUE(open(user).Ask()) << user;
    Page& fourth = open("staff", true);
    EXPECT_FALSE(fourth.Ask());
    EXPECT_EQ(fourth.h->Messages(), (std::vector<std::string>{"before", userFullAr}));
    EXPECT_TRUE(fourth.form->answers->empty());  // nothing after the question ran
    fourth.h->GetSession().SetRightToLeft(false);
    EXPECT_FALSE(fourth.Ask());
    EXPECT_EQ(fourth.h->Messages(), (std::vector<std::string>{"before", userFull}));

    ASSERT_TRUE(open("cashier").Ask());
    pages[0].h->Answer(os::kAnswerYes);
    ASSERT_TRUE(fourth.Ask());  // the place given back
    EXPECT_EQ(server.Manager().Questions().Waiting(), 4u);

    EXPECT_EQ(askedWhetherAdministrator, 0);

    Page& last = open("waiter");  // the share is taken, by other users
    EXPECT_FALSE(last.Ask());
    EXPECT_EQ(last.h->Messages(), (std::vector<std::string>{"before", serverFull}));
    EXPECT_TRUE(last.form->answers->empty());
    EXPECT_FALSE(open("unknown").Ask());

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(open("owner").Ask()) << i;
    EXPECT_EQ(server.Manager().Questions().Waiting(), 7u);
    Page& fourthOfOwner = open("owner");
    EXPECT_FALSE(fourthOfOwner.Ask());
    EXPECT_EQ(fourthOfOwner.h->Messages(), (std::vector<std::string>{"before", userFull}));
    EXPECT_FALSE(open("waiter").Ask());  // the share is still taken for the others
}

TEST(WebSession, QuestionWithoutASessionAnswersNo) {
    Harness h;
    os::BoxRequest q;
    q.buttons = os::BoxButtons::YesNo;
    EXPECT_EQ(os::CurrentPromptHost(), nullptr);  // this thread runs no event
    h.Run([&] { EXPECT_EQ(os::CurrentPromptHost(), &h.GetSession()); });
}

class Failing : public Form {
public:
    Failing() : Form("Failing") {
        abort->OnClick = [this](Control&) {
            label->SetCaption("changed");
            GetSession()->ShowMessage("Not allowed", MessageKind::Error);
            throw os::EAbort();
        };
        fail->OnClick = [this](Control&) { failure(); };
    }
    Button* abort = new Button(this, "abort");
    Button* fail = new Button(this, "fail");
    Label* label = new Label(this, "label");
    std::function<void()> failure;
};

TEST(WebSession, SilentAbortSendsWhatWasQueuedAndNothingMore) {
    Harness h;
    auto& f = h.Open<Failing>();
    h.Click(*f.abort);
    EXPECT_EQ(h.Messages(), std::vector<std::string>{"Not allowed"});
    EXPECT_EQ(h.CommandsOf("update").size(), 1u);
}

// Several loads of one event that meet the same failure each report it: the browser gets its box
// once, also when the failure escapes the handler afterwards. Another text, and the same text
// in the next event, are boxes of their own.
TEST(WebSession, TheSameBoxTwiceInOneEventIsShownOnce) {
    Harness h;
    auto& f = h.Open<Failing>();
    const std::string outage = ShownErrorText(db::DbError("no route", db::sqlstate::kCannotConnect), false);
    f.failure = [&] {
        for (int load = 0; load < 3; ++load) f.GetSession()->ShowMessage(outage, MessageKind::Error);
        f.GetSession()->ShowMessage("Another", MessageKind::Error);
        f.GetSession()->ShowMessage(outage, MessageKind::Warning);
        throw db::DbError("no route", db::sqlstate::kCannotConnect);
    };
    for (int event = 0; event < 2; ++event) {
        h.Click(*f.fail);
        EXPECT_EQ(h.Messages(), (std::vector<std::string>{outage, "Another", outage}));
        EXPECT_EQ(h.CommandsOf("message")[2]["kind"], "warning");
    }
}

// A failure that escapes a handler becomes one error box with the project's own text in the
// session's language: no class prefix, and never the text of an engine, of the data layer or
// of a standard exception, which goes to the error log. The session goes on.
class EscapedFailure : public testsupport::EngineTest {};

TEST_P(EscapedFailure, ShowsTheProjectsTextInTheSessionsLanguageAndLogsItsOwn) {
    const std::string lost = "The connection to the database was lost or cannot be made at the moment; nothing of this "
                             "action was saved. What you typed is kept: please try again in a few seconds.";
    const std::string lostAr = "انقطع الاتصال بقاعدة البيانات أو تعذر الوصول إليها حالياً، ولم يتم حفظ شيء من هذه "
                               "العملية. البيانات المدخلة باقية كما هي؛ يرجى المحاولة مرة أخرى بعد ثوانٍ.";
    // A dataset the data layer refuses to work on, and a connection that dies under a save.
    db::DataSet closed(conn.get());
    closed.setName("db");
    std::unique_ptr<db::Connection> dying = open();
    if (!isPg()) dying->close();
    auto dies = [&] {
        if (isPg()) {
            if (dying->inTransaction()) dying->rollback();
            dying->begin();
            const std::string pid = dying->queryValue("Select pg_backend_pid()").toString();
            conn->execute("Select pg_terminate_backend(" + pid + ")");
            while (conn->queryValue("Select Count(*) From pg_stat_activity Where pid = " + pid).toInt() > 0)
                std::this_thread::sleep_for(10ms);
        }
        dying->execute("Create Table Dead_Work (A integer)");
    };
    const struct {
        const char* name;
        std::function<void()> failure;
        std::string english, arabic, logged;
    } cases[] = {
        {"translated",
         [] { throw db::DbError("duplicate key value violates unique constraint \"units_pkey\"", "23505"); },
         "This record exists already and cannot be stored twice.", "هذا السجل موجود بالفعل، ولا يمكن حفظه مرتين.",
         "units_pkey"},
        {"dead connection", dies, lost, lostAr, ""},
        {"closed dataset", [&] { closed.edit(); },
         "The database could not carry out this action. The details are in the server's log.",
         "تعذر على قاعدة البيانات تنفيذ هذه العملية. التفاصيل في سجل الخادم.",
         "db: Cannot perform this operation on a closed dataset"},
        {"standard", [] { throw std::runtime_error("basic_string::_M_create"); },
         "The action could not be completed. The details are in the server's log.",
         "تعذر إتمام هذه العملية. التفاصيل في سجل الخادم.", "basic_string::_M_create"},
        {"refused value", [] { db::Field("Qty", db::FieldType::Integer).setAsString("8x"); },
         "'8x' is not a valid integer value", "'8x' ليست قيمة عددية صحيحة", "'8x'"},
    };
    for (bool arabic : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " (Arabic)" : " (English)"));
            Harness h;  // a server of its own: a client's failed statements are written once a minute
            h.GetSession().SetRightToLeft(arabic);
            auto& f = h.Open<Failing>();
            std::vector<std::string> log;
            SetErrorLogger([&](const std::string& l) { log.push_back(l); });
            f.failure = c.failure;
            h.Click(*f.fail);
            SetErrorLogger(nullptr);
            auto boxes = h.CommandsOf("message");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0]["kind"], "error");
            EXPECT_EQ(boxes[0]["text"], arabic ? c.arabic : c.english);
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
            // The session goes on: a silent abort still says nothing of its own.
            h.Click(*f.abort);
            EXPECT_EQ(h.Messages(), std::vector<std::string>{"Not allowed"});
        }
    }
}

TORVANE_BOTH_ENGINES(EscapedFailure);

class Confirming : public Form {
public:
    Confirming() : Form("Confirming") {
        del->OnClick = [this](Control&) {
            ConfirmDlg(
                "Delete?", [this](int r) { results.push_back(r); }, false);
        };
        name->OnClick = [this](Control&) {
            InputQuery("Name", "Your name", "Ali", [this](int r, const std::string& t) { texts.push_back(t); });
        };
    }
    Button* del = new Button(this, "del");
    Button* name = new Button(this, "name");
    std::vector<int> results;
    std::vector<std::string> texts;
};

TEST(WebSession, AsynchronousDialogsAnswerThroughCallbacks) {
    Harness h;
    auto& f = h.Open<Confirming>();
    h.Click(*f.del);
    ASSERT_EQ(h.PendingDialogs().size(), 1u);
    EXPECT_EQ(h.PendingDialogs()[0]["default"], mrNo);
    EXPECT_TRUE(f.results.empty());  // returned at once
    h.AnswerDialog(mrYes);
    h.Click(*f.del);
    h.AnswerDialog(99);  // not offered: counts as No
    EXPECT_EQ(f.results, (std::vector<int>{mrYes, mrNo}));
    h.Click(*f.name);
    EXPECT_EQ(h.PendingDialogs()[0]["value"], "Ali");
    h.AnswerDialog(mrOk, "Omar");
    EXPECT_EQ(f.texts, std::vector<std::string>{"Omar"});
}

TEST(WebSession, ADialogOfAFreedWindowIsDropped) {
    Harness h;
    int calls = 0;
    Confirming* f = nullptr;
    h.Run([&] {
        f = &h.GetSession().NewForm<Confirming>();
        f->Show();
        ConfirmDlg("Sure?", [&](int) { ++calls; });
        f->Close();  // made anew: freed
    });
    h.AnswerDialog(mrYes);
    EXPECT_EQ(calls, 0);
}

struct Module : SessionState {
    std::atomic<int>* ended;
    ~Module() override { ++*ended; }
};

class Restarter : public Form {
public:
    Restarter() : Form("Restarter") {
        restart->OnClick = [this](Control&) { GetSession()->Restart(); };
    }
    Button* restart = new Button(this, "restart");
};

TEST(WebSession, RestartReloadsTheBrowserAndEndsTheSession) {
    std::atomic<int> ended{0}, endHooks{0};
    Harness h({.onStart =
                   [&](Session& s) {
                       auto m = std::make_shared<Module>();
                       m->ended = &ended;
                       s.SetState(m);
                       s.GetForm<Restarter>().Show();
                   },
               .onEnd =
                   [&](Session& s) {
                       EXPECT_EQ(CurrentSession(), &s);
                       EXPECT_NE(s.State<Module>(), nullptr);
                       ++endHooks;
                   }});
    h.Start();
    ASSERT_EQ(h.CommandsOf("form").size(), 1u);
    auto* f = static_cast<Restarter*>(h.GetSession().Windows().back());
    h.Click(*f->restart);
    EXPECT_EQ(h.CommandsOf("reload").size(), 1u);
    EXPECT_TRUE(h.GetSession().Ended());
    EXPECT_EQ(endHooks, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(h.GetSession().Windows().empty());
    EventRequest e;
    e.type = "click";
    EXPECT_EQ(h.GetSession().PostEvent(e)["reload"], true);
}

TEST(WebSession, IdleSessionTimesOutButABusyOneDoesNot) {
    Harness h({.idleTimeout = 30ms});
    auto& f = h.Open<Busy>();
    std::atomic<bool> inside{false};
    std::thread t([&] {
        h.Run([&] {
            inside = true;
            testsupport::Eventually([&] { return f.letGo.load(); });
        });
    });
    ASSERT_TRUE(testsupport::Eventually([&] { return inside.load(); }));
    std::this_thread::sleep_for(60ms);  // longer than the time-out, while the event runs
    h.Manager().SweepIdle();
    EXPECT_FALSE(h.GetSession().Ended());
    f.letGo = true;
    t.join();
    std::this_thread::sleep_for(50ms);
    h.Manager().SweepIdle();
    EXPECT_TRUE(h.GetSession().Ended());
    EXPECT_EQ(h.Manager().Count(), 0u);
}

}  // namespace
