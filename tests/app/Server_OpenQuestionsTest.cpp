// Questions left open take no event thread that another page needs: on a server with few event
// threads, staff of a group without any flag leave "Bill number (1) will be deleted. Are you
// sure?" open on page after page. A user keeps three such questions waiting, and all of them
// together half the threads; every further Delete does nothing, and its page is told why. The
// administrator logs in at once meanwhile and is asked his own Delete, and another member of staff
// works on.
#include <chrono>
#include <memory>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "tests/app/ServerRoadFixture.h"

namespace {

using serverroad::ServerRoadTest;
using serverroad::Shown;

class OpenQuestions : public ServerRoadTest {};

// A member of staff's page, logged in, on the bills list with its bill found.
load::StepResult OnTheBillsList(load::Waiter& w, const std::string& user) {
    load::StepResult r = w.Start();
    if (r.ok) r = w.Login(user, "");
    if (r.ok) r = load::OpenBillsList(w);
    return r;
}

TEST_P(OpenQuestions, TheAdministratorLogsInAtOnceWhileStaffLeaveQuestionsOpen) {
    load::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Prepare(testsupport::StagedAppDir(), GetParam(), error)) << error;
    InitLibraryPaths(server.Folder().string() + "/");
    WriteIniValue("Http", "EventThreads", 8);  // questions wait on 4 of them at most
    ASSERT_TRUE(server.Launch(error)) << error;
    {
        load::Waiter first(server.Port());
        ASSERT_TRUE(first.Start().ok);
    }
    ASSERT_TRUE(server.SeedRoom(1, serverroad::kItems, error)) << error;
    ASSERT_TRUE(server.SeedStaff(20, {"staff21", "staff22", "staff23", "staff24"}, error)) << error;
    {
        load::Waiter admin(server.Port());
        load::StepResult r = admin.Start();
        if (r.ok) r = admin.Login("admin", "admin");
        if (r.ok) r = load::BillTable(admin, 1, {{0, "2"}});
        ASSERT_TRUE(r.ok) << Shown(r);
    }

    // Each page presses Delete and leaves, in this order; empty: the question stays open.
    const struct {
        const char* user;
        const char* told;
    } pages[] = {
        {"staff21", ""},
        {"staff21", ""},
        {"staff21", ""},
        {"staff21", "Answer the question open on another page first"},
        {"staff22", ""},
        {"staff22", "The server is waiting for answers to many questions"},
        {"staff23", "The server is waiting for answers to many questions"},
        {"staff23", "The server is waiting for answers to many questions"},
    };
    std::vector<std::unique_ptr<load::Waiter>> left;
    for (const auto& page : pages) {
        SCOPED_TRACE(std::string("page ") + std::to_string(left.size() + 1) + " of " + page.user);
        load::Waiter& w = *left.emplace_back(std::make_unique<load::Waiter>(server.Port()));
        load::StepResult r = OnTheBillsList(w, page.user);
        ASSERT_TRUE(r.ok) << Shown(r);
        r = w.ClickAndLeave("btnDel");
        if (!*page.told) {
            EXPECT_TRUE(r.ok && r.questions.front().find("will be deleted") != std::string::npos) << Shown(r);
        } else {
            EXPECT_TRUE(!r.ok && r.messages.size() == 1 && r.messages[0].find(page.told) != std::string::npos)
                << Shown(r);
        }
    }

    const auto begun = std::chrono::steady_clock::now();
    load::Waiter admin(server.Port(), "127.0.0.2");
    load::StepResult r = admin.Start();
    if (r.ok) r = admin.Login("admin", "admin");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    EXPECT_TRUE(r.ok && r.messages.empty()) << Shown(r);
    EXPECT_LT(took, std::chrono::seconds(10)) << "the administrator's login took " << took.count() << " ms";
    if (r.ok) r = load::OpenBillsList(admin);
    if (r.ok) r = admin.ClickAndLeave("btnDel");
    EXPECT_TRUE(r.ok && r.messages.empty() && r.questions.size() == 1 &&
                r.questions.front().find("will be deleted") != std::string::npos)
        << Shown(r);

    load::Waiter other(server.Port(), "127.0.0.3");
    r = OnTheBillsList(other, "staff24");
    EXPECT_TRUE(r.ok && r.messages.empty()) << Shown(r);
}

TORVANE_SERVER_ENGINES(OpenQuestions);

}  // namespace
