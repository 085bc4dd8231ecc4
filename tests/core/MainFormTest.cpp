#include "core/MainForm.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "complib/T11_Globals.h"
#include "complib/T11_LetterCode.h"
#include "core/App_About.h"
#include "core/DB_Migration.h"
#include "core/Embedded_Default.h"
#include "core/Screen_Openers.h"
#include "core/Screen_Registry.h"
#include "core/Sec_Login.h"
#include "core/Sec_Login_Throttle.h"
#include "platform/db/Connection.h"
#include "platform/os/IniFile.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/Core_TestSession.h"
#include "tests/support/StoreFailures.h"

namespace {

// A new installation in a program folder of its own: the first session makes the embedded
// database with the administrator "admin" / "admin" and shows the main form.
class MainFormTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directories(dir / "files");
        RegisterSystemScreens();
        LoginThrottle().Clear();  // failures of an earlier test do not count here
        web::RegisterFrameClass(kFloorPlanFrameClass,
                                [](web::Control* p) -> web::Frame* { return new LockRecordingPlan(p); });
    }
    // An empty floor plan that records the lock state at each SyncDragGrid ("1" locked).
    struct LockRecordingPlan : TEmptyFloorPlanFrame {
        using TEmptyFloorPlanFrame::TEmptyFloorPlanFrame;
        std::string seen;
        void SyncDragGrid() override { seen += GetMainModule()->SetupData.LockDesktop ? '1' : '0'; }
    };
    static std::string LockSeen(TMainForm& f) {
        for (web::Control* c : f.UniScrollBox1->Children())
            if (auto* plan = dynamic_cast<LockRecordingPlan*>(c)) return plan->seen;
        return "no floor plan";
    }
    std::unique_ptr<web::Harness> Start(const std::string& address = "127.0.0.1") {
        web::HarnessOptions o;
        o.clientAddress = address;
        o.cacheRoot = dir / "cache";
        return StartSession([](TUniMainModule& m) { m.Session().GetForm<TMainForm>().Show(); }, o);
    }
    static TMainForm& Main(web::Harness& h) { return *dynamic_cast<TMainForm*>(h.GetSession().FindForm("MainForm")); }
    static TSecLogin& Login(web::Harness& h) {
        h.Click(*Main(h).btnLogin);
        return h.GetSession().GetForm<TSecLogin>();
    }
    static void TryLogin(web::Harness& h, TSecLogin& f, const std::string& name, const std::string& password) {
        h.Type(*f.XUserName, name);
        h.Type(*f.XPassword, password);
        h.Click(*f.btnOk);
    }
};

// The first show makes the database and reads the firm from it, but a page nobody logged into
// holds no connection afterwards; the login check opens it and a logged-in session keeps it.
TEST_F(MainFormTest, FirstShowReadsTheFirmAndHoldsNoConnection) {
    auto h = Start();
    TMainForm& f = Main(*h);
    EXPECT_FALSE(Module(*h).Conn.Connected());
    EXPECT_TRUE(std::filesystem::exists(dir / "files" / "Torvane.db"));
    EXPECT_EQ(f.xFirmName->Caption().en, "إسم المنشأة");
    EXPECT_EQ(f.xFirmName2->Caption().en, "Firm name :إسم المنشأة");
    EXPECT_EQ(f.Adress->Caption().en, "Adress :العنوان");
    EXPECT_FALSE(f.PF1->Visible());
    EXPECT_EQ(f.UniSpeedButton1->Caption().Pick(false), "عربى");

    TSecLogin& login = Login(*h);
    EXPECT_FALSE(Module(*h).Conn.Connected());
    TryLogin(*h, login, "admin", "wrong");
    EXPECT_FALSE(Module(*h).Conn.Connected());
    EXPECT_FALSE(h->GetSession().SignedIn());
    TryLogin(*h, login, "admin", "admin");
    EXPECT_TRUE(Module(*h).Conn.Connected());
    EXPECT_TRUE(h->GetSession().SignedIn());
}

// Pages opened one after another share the first one's reading of the global settings: the
// second page touches no database (here the database has gone, and is not made again).
TEST_F(MainFormTest, PagesOpenedTogetherShareOneReadingOfTheFirm) {
    auto first = Start();
    EXPECT_EQ(Main(*first).xFirmName->Caption().en, "إسم المنشأة");
    std::filesystem::rename(dir / "files" / "Torvane.db", dir / "files" / "Moved.db");
    auto second = Start();
    EXPECT_EQ(Main(*second).xFirmName->Caption().en, "إسم المنشأة");
    EXPECT_FALSE(Module(*second).Conn.Connected());
    EXPECT_FALSE(std::filesystem::exists(dir / "files" / "Torvane.db"));
}

TEST_F(MainFormTest, LoginDialogRefusesCountsAndLogsIn) {
    auto h = Start();
    TMainForm& main = Main(*h);

    TSecLogin& login = Login(*h);
    ASSERT_TRUE(login.Showing());
    TryLogin(*h, login, "admin", "wrong");
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect user name or password."});
    TryLogin(*h, login, "admin", "no-update");  // an SQL word: ignored, nothing shown, not counted
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(login.Attempts.Remaining, 2);
    TryLogin(*h, login, "admin'--", "admin");  // with a quote: a wrong login like any other
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect user name or password."});
    EXPECT_EQ(login.Attempts.Remaining, 1);
    TryLogin(*h, login, "ADMIN", "admin");
    EXPECT_FALSE(login.Showing());
    EXPECT_TRUE(main.PF1->Visible());
    EXPECT_EQ(main.xLogedin->Caption().en, "User logged in :admin");
    TUniMainModule& m = Module(*h);
    EXPECT_EQ(m.UserInfo.User_id, 2);
    EXPECT_EQ(m.UserRightsArray.size(), ScreenRegistry().Entries().size());  // no stored rights: everything

    // A new show resets the counter; three refusals close the dialog and keep the user.
    Login(*h);
    for (int i = 0; i < 3; ++i) TryLogin(*h, login, "admin", "nope");
    EXPECT_FALSE(login.Showing());
    EXPECT_EQ(m.UserInfo.User_id, 2);
    EXPECT_EQ(main.xLogedin->Caption().en, "");
}

// After the dialog's attempts are used up, further failures make the next check wait: while
// the delay runs even the right password is refused unseen, without using an attempt.
TEST_F(MainFormTest, RepeatedFailuresMakeTheNextCheckWait) {
    auto h = Start("10.0.0.77");
    TSecLogin& login = Login(*h);
    for (int i = 0; i < 3; ++i) TryLogin(*h, login, "admin", "nope");
    EXPECT_FALSE(login.Showing());
    Login(*h);
    TryLogin(*h, login, "admin", "nope");
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect user name or password."});
    TryLogin(*h, login, "admin", "admin");
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Too many failed logins. Please wait 1 second and try again."});
    EXPECT_EQ(login.Attempts.Remaining, 2);
    EXPECT_EQ(Module(*h).UserInfo.User_id, 0);
    EXPECT_FALSE(Module(*h).Conn.Connected());
    // Another machine, where nobody failed, is not held up by this one's failures.
    auto other = Start("10.0.0.78");
    TryLogin(*other, Login(*other), "admin", "admin");
    EXPECT_EQ(Module(*other).UserInfo.User_id, 2);
}

TEST_F(MainFormTest, CancelledLoginLeavesTheToolbarHidden) {
    auto h = Start();
    TSecLogin& login = Login(*h);
    h->Click(*login.btnCancel);
    EXPECT_FALSE(login.Showing());
    EXPECT_FALSE(Main(*h).PF1->Visible());
    EXPECT_EQ(Main(*h).xLogedin->Caption().en, "");
    EXPECT_EQ(Module(*h).UserInfo.User_id, 0);
}

TEST_F(MainFormTest, LanguageSwitchIsRememberedForThatClientOnly) {
    {
        auto h = Start("10.0.0.5");
        EXPECT_FALSE(Main(*h).IsRightToLeft());
        h->Click(*Main(*h).UniSpeedButton1);
        EXPECT_TRUE(h->GetSession().RestartRequested());
        EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", "RTL_10.0.0.5_0_0_0", ""), "1");
    }
    auto again = Start("10.0.0.5");
    EXPECT_TRUE(Main(*again).IsRightToLeft());
    EXPECT_EQ(Main(*again).UniSpeedButton1->Caption().Pick(true), "English");
    EXPECT_EQ(Main(*again).xFirmName2->Caption().en, "اسم الشركة :إسم المنشأة");
    TryLogin(*again, Login(*again), "admin", "admin");
    EXPECT_EQ(Main(*again).xLogedin->Caption().en, "تم دخول المستخدم :admin");
    again->Type(*Main(*again).edUnit, "99");
    again->Click(*Main(*again).btnFind);
    EXPECT_EQ(again->Messages(), std::vector<std::string>{"لا يوجد غرفة بهذا الرقم "});
    auto other = Start("10.0.0.6");
    EXPECT_FALSE(Main(*other).IsRightToLeft());

    again->Click(*Main(*again).UniSpeedButton1);
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", "RTL_10.0.0.5_0_0_0", ""), "0");
}

// A lock the database refuses (its write lock held by another program past the wait) is told in
// one box: the buttons and the floor plan stay unlocked and nothing is stored. Lock once the
// database takes writes again locks.
TEST_F(MainFormTest, ALockTheDatabaseRefusesIsToldAndLeavesThePlanAsItWas) {
    auto h = Start();
    TMainForm& f = Main(*h);
    TryLogin(*h, Login(*h), "admin", "admin");
    ASSERT_TRUE(f.PF1->Visible());
    TUniMainModule& m = Module(*h);
    auto storedLock = [&] {
        return m.Conn
            .DLookup("Settings", "Setting_value",
                     "Setting_id = 108 AND User_ID = " + std::to_string(m.UserInfo.User_id))
            .toString();
    };
    {
        db::Connection& session = *m.Conn.Connection();
        testsupport::THeldWriteLock lock(session);
        h->Click(*f.btnLock);
        EXPECT_EQ(h->Messages(),
                  std::vector<std::string>{"The database is busy at the moment. Please try again in a few seconds."});
    }
    EXPECT_TRUE(f.btnLock->Visible());
    EXPECT_FALSE(f.btnUnlock->Visible());
    EXPECT_FALSE(m.SetupData.LockDesktop);
    EXPECT_EQ(LockSeen(f), "");
    EXPECT_EQ(storedLock(), "False");

    h->Click(*f.btnLock);
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_TRUE(f.btnUnlock->Visible());
    EXPECT_EQ(LockSeen(f), "1");
    EXPECT_EQ(storedLock(), "True");
}

// A lock or unlock cut as its commit was answered may have been stored: the box says so in the
// words of the lock, in the session's language, and the buttons stay as they were, so that the
// same button pressed again stores it for certain.
TEST_F(MainFormTest, ALockCutAtItsCommitIsToldInTheLocksOwnWords) {
    auto h = Start();
    TMainForm& f = Main(*h);
    TryLogin(*h, Login(*h), "admin", "admin");
    TUniMainModule& m = Module(*h);
    db::Connection& session = *m.Conn.Connection();
    bool armed = false;
    session.setStatementRecorder([&](const std::string& sql) {
        if (!armed || sql != "COMMIT") return;
        armed = false;
        session.execute("COMMIT");
        throw db::DbError("the connection was lost as the COMMIT was answered", db::sqlstate::kCommitOutcomeUnknown);
    });
    const struct {
        web::Button* button;
        bool locks;
        const char* told[2];
    } cases[] = {
        {f.btnLock, true,
         {"The connection to the database was lost while the lock of the floor plan was being saved; it may have "
          "been saved. The plan stays unlocked here: press Lock again to be sure.",
          "انقطع الاتصال بقاعدة البيانات أثناء حفظ قفل مخطط الطاولات، وقد يكون حُفظ. يبقى المخطط مفتوحاً هنا: اضغط قفل "
          "مرة أخرى للتأكد."}},
        {f.btnUnlock, false,
         {"The connection to the database was lost while the unlocking of the floor plan was being saved; it may "
          "have been saved. The plan stays locked here: press Unlock again to be sure.",
          "انقطع الاتصال بقاعدة البيانات أثناء حفظ فتح مخطط الطاولات، وقد يكون حُفظ. يبقى المخطط مقفلاً هنا: اضغط فتح "
          "مرة أخرى للتأكد."}},
    };
    for (bool arabic : {false, true}) {
        h->Run([&] { m.SetRTL(arabic); });
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.locks ? "lock" : "unlock") + (arabic ? ", Arabic" : ", English"));
            armed = true;
            h->Click(*c.button);
            EXPECT_EQ(h->Messages(), std::vector<std::string>{c.told[arabic]});
            EXPECT_TRUE(c.button->Visible()) << "the buttons stay as they were";
            EXPECT_EQ(m.SetupData.LockDesktop, !c.locks);
            h->Click(*c.button);
            EXPECT_TRUE(h->Messages().empty());
            EXPECT_EQ(m.SetupData.LockDesktop, c.locks);
        }
    }
    session.setStatementRecorder({});
}

TEST_F(MainFormTest, FinderLockAndMenus) {
    auto h = Start();
    TMainForm& f = Main(*h);
    TryLogin(*h, Login(*h), "admin", "admin");
    ASSERT_TRUE(f.PF1->Visible());

    h->Type(*f.edUnit, " 99 ");
    h->Click(*f.btnFind);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect Room No"});
    h->Type(*f.edUnit, "  ");
    h->Click(*f.btnFind);
    EXPECT_TRUE(h->Messages().empty());

    // The lock state is the user's setting: saved now, shown at the next login, and handed
    // at once to the floor plan (which sets the tiles' dragging in the browser).
    EXPECT_TRUE(f.btnLock->Visible());
    h->Click(*f.btnLock);
    EXPECT_FALSE(f.btnLock->Visible());
    EXPECT_TRUE(f.btnUnlock->Visible());
    EXPECT_EQ(LockSeen(f), "1");
    h->Click(*f.btnUnlock);
    h->Click(*f.btnLock);
    EXPECT_EQ(LockSeen(f), "101");
    auto next = Start();
    TryLogin(*next, Login(*next), "admin", "admin");
    EXPECT_TRUE(Main(*next).btnUnlock->Visible());
    EXPECT_FALSE(Main(*next).btnLock->Visible());

    // A menu item opens its screen through the opener table; one without an opener does nothing.
    int opened = 0;
    RegisterScreenOpener("Cash_Book", [&] { ++opened; });
    h->Menu(*f.MenuItems["mCashBook"]);
    h->Menu(*f.MenuItems["mBillsList"]);
    EXPECT_EQ(opened, 1);
    RegisterScreenOpener("Cash_Book", nullptr);

    h->Menu(*f.MenuItems["mabout"]);
    TAppAbout& about = h->GetSession().GetForm<TAppAbout>();
    EXPECT_TRUE(about.Showing() && about.Modal());
    EXPECT_EQ(about.LVer->Caption().en, "Ver: 4.0.11");
    h->Click(*about.btnOk);
    EXPECT_FALSE(about.Showing());
}

// End Program stops the server for every session, so only a member of the administrators'
// group the database was made with may, and only after saying Yes to a question that tells how
// many are logged in. Anyone else (a waiter saved with the default flags, here in a group that
// bears the administrators' old name) ends only their own session, as Change Current user
// does. A page nobody logged into reaches no menu item: the toolbar is hidden.
TEST_F(MainFormTest, EndProgramStopsTheServerOnlyForAnAdministratorWhoSaysYes) {
    Start();  // makes the database
    {
        auto c = db::Connection::openSqlite((dir / "files" / "Torvane.db").string());
        c->execute("UPDATE secUsers SET User_name = 'Managers' WHERE User_id = 1");
        c->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (3, 0, ?, 4095)",
                   {std::string(kFirstAdministrator.GroupName)});
        c->execute(
            "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (4, 3, 'waiter', ?, "
            "4095)",
            {os::HashPassword("pw")});
    }
    os::IniWriteString(AppIniFile, "Lang", "RTL_10.0.0.9_0_0_0", "1");
    const std::string en = "127.0.0.1", ar = "10.0.0.9";
    const std::string askEn =
        "End Program stops the program for every user; logged in now: 2 users.\r\nDo you want to end the program?";
    const std::string askAr =
        "انهاء البرنامج يوقفه لجميع المستخدمين، والمسجلون الآن: مستخدمان.\r\nهل تريد انهاء البرنامج؟";
    enum How { ByMenu, ByImage, ByChangeUser };
    struct Case {
        const char* who;
        const char* user;  // nullptr: nobody logs in
        std::string address;
        How how;
        std::string question;  // empty: none asked
        int answer;
        bool restarts, stops;
    } cases[] = {
        {"a stranger", nullptr, en, ByMenu, "", 0, false, false},
        {"a stranger", nullptr, en, ByImage, "", 0, false, false},
        {"the waiter", "waiter", en, ByMenu, "", 0, true, false},
        {"the waiter", "waiter", en, ByImage, "", 0, true, false},
        {"the waiter", "waiter", ar, ByMenu, "", 0, true, false},
        {"the waiter", "waiter", ar, ByImage, "", 0, true, false},
        {"the waiter", "waiter", en, ByChangeUser, "", 0, true, false},
        {"the administrator saying No", "admin", en, ByMenu, askEn, web::mrNo, false, false},
        {"the administrator saying No", "admin", ar, ByImage, askAr, web::mrNo, false, false},
        {"the administrator saying Yes", "admin", ar, ByMenu, askAr, web::mrYes, true, true},
        {"the administrator saying Yes", "admin", en, ByImage, askEn, web::mrYes, true, true},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.who) + " " + c.address + " " + std::to_string(c.how);
        auto h = Start(c.address);
        TMainForm& f = Main(*h);
        if (c.user) TryLogin(*h, Login(*h), c.user, c.user == std::string("admin") ? "admin" : "pw");
        // Someone else is logged in on another page of the same server.
        auto other = h->Manager().Create("10.0.0.7");
        web::SessionManager::Refusal refusal;
        ASSERT_TRUE(h->Manager().SignIn(*other, "cashier", refusal));
        bool stopped = false;
        h->Manager().SetStopHandler([&] { stopped = true; });

        if (c.how == ByImage) h->Click(*f.UniImage1);
        else h->Menu(*f.MenuItems[c.how == ByMenu ? "mEndProgram" : "mChangeUser"]);
        const auto prompt = h->PendingPrompt();
        EXPECT_EQ(prompt ? (*prompt)["text"].get<std::string>() : "", c.question) << label;
        if (prompt) {
            EXPECT_EQ((*prompt)["rtl"].get<bool>(), c.address == ar) << label;
            h->Answer(c.answer);
        }
        EXPECT_FALSE(h->PendingPrompt()) << label;
        EXPECT_EQ(h->GetSession().RestartRequested(), c.restarts) << label;
        EXPECT_EQ(stopped, c.stops) << label;
        EXPECT_TRUE(h->Messages().empty()) << label;
        EXPECT_FALSE(other->Ended()) << label;
    }
}

// Whether End Program may stop the server is asked of the user's group as stored when it is
// chosen, not as it was at login: a waiter moved into the administrators' group since is asked
// (and stops it with Yes), an administrator moved out of it since ends only that page.
TEST_F(MainFormTest, EndProgramGoesByTheGroupStoredWhenItIsChosen) {
    Start();  // makes the database
    auto database = [&] { return db::Connection::openSqlite((dir / "files" / "Torvane.db").string()); };
    database()->execute(
        "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (3, 0, 'Waiters', NULL, "
        "4095), (4, 3, 'waiter', ?, 4095)",
        {os::HashPassword("pw")});
    struct Case {
        const char *user, *password;
        int groupAfterLogin;
        bool asked;
    } cases[] = {{"waiter", "pw", 1, true}, {"admin", "admin", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        auto h = Start();
        TryLogin(*h, Login(*h), c.user, c.password);
        ASSERT_TRUE(h->GetSession().SignedIn());
        database()->execute("UPDATE secUsers SET Parent_id = ? WHERE User_name = ?",
                            {c.groupAfterLogin, std::string(c.user)});
        bool stopped = false;
        h->Manager().SetStopHandler([&] { stopped = true; });
        h->Menu(*Main(*h).MenuItems["mEndProgram"]);
        const auto prompt = h->PendingPrompt();
        EXPECT_EQ(prompt.has_value(), c.asked);
        if (prompt) h->Answer(web::mrYes);
        EXPECT_TRUE(h->GetSession().RestartRequested());
        EXPECT_EQ(stopped, c.asked);
    }
}

// In a database migrated from an older user table the administrators' group is the one the
// migration put the old users and its administrator in (numbered after how many old users there
// were; no group 1): they are asked and stop the server with Yes, while a waiter of a group added
// later with the default flags ends only that page.
TEST_F(MainFormTest, EndProgramInAMigratedDatabaseGoesByTheMigrationsGroup) {
    Start();  // makes the database
    {
        auto old = db::Connection::openSqlite((dir / "old.db").string());
        old->execute("CREATE TABLE sec_Users (User_id integer, User_name text, User_pass text)");
        old->execute("INSERT INTO sec_Users VALUES (1, 'boss', '123'), (7, 'sara', 'pw')");
        auto c = db::Connection::openSqlite((dir / "files" / "Torvane.db").string());
        c->begin(true);
        FixMigratedDB(*old, *c);
        c->commit();
        c->execute(
            "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (8, 0, 'Waiters', NULL, "
            "4095), (9, 8, 'waiter', ?, 4095)",
            {os::HashPassword("pw")});
    }
    struct Case {
        const char *user, *password;
        bool asked;
    } cases[] = {{"admin", "admin", true}, {"boss", "123", true}, {"waiter", "pw", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        auto h = Start();
        TryLogin(*h, Login(*h), c.user, c.password);
        ASSERT_TRUE(h->GetSession().SignedIn());
        bool stopped = false;
        h->Manager().SetStopHandler([&] { stopped = true; });
        h->Menu(*Main(*h).MenuItems["mEndProgram"]);
        const auto prompt = h->PendingPrompt();
        EXPECT_EQ(prompt.has_value(), c.asked);
        if (prompt) h->Answer(web::mrYes);
        EXPECT_TRUE(h->GetSession().RestartRequested());
        EXPECT_EQ(stopped, c.asked);
    }
}

// The first administrator is stored hashed; a password stored letter-coded by an older
// version logs in once more and is then stored hashed too.
TEST_F(MainFormTest, PasswordsAreStoredHashed) {
    Start();
    auto stored = [&](int id) {
        auto c = db::Connection::openSqlite((dir / "files" / "Torvane.db").string());
        return c->queryValue("SELECT User_pass FROM secUsers WHERE User_id = " + std::to_string(id)).toString();
    };
    EXPECT_TRUE(os::VerifyPassword(stored(2), "admin")) << stored(2);
    {
        auto c = db::Connection::openSqlite((dir / "files" / "Torvane.db").string());
        c->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass) VALUES (3, 1, 'sara', ?)",
                   {EncodeLetterText("old-pw")});
    }
    auto h = Start();
    TryLogin(*h, Login(*h), "sara", "old-pw");
    EXPECT_EQ(Module(*h).UserInfo.User_id, 3);
    EXPECT_TRUE(os::VerifyPassword(stored(3), "old-pw")) << stored(3);
    auto again = Start();
    TryLogin(*again, Login(*again), "sara", "old-pw");
    EXPECT_EQ(Module(*again).UserInfo.User_id, 3);
}

TEST_F(MainFormTest, FloorPlanHostWithoutATableAndAfterLoading) {
    auto h = Start();
    TMainForm& f = Main(*h);
    h->Run([&] {
        EXPECT_EQ(f.FloorPlan(), nullptr);
        EXPECT_EQ(f.FindTableById(12), nullptr);  // loads the floor plan and answers nothing
        EXPECT_NE(f.FloorPlan(), nullptr);
        EXPECT_EQ(f.FindTableById(12), nullptr);
        EXPECT_EQ(GetMainForm(), &f);
    });
    EXPECT_FALSE(f.UniHTMLFrame1->Visible());
    EXPECT_EQ(f.xappName->Caption().en, "Torvane System");  // the wait text is gone again
    h->Click(*f.btnRefresh);
    size_t frames = 0;
    for (web::Control* c : f.UniScrollBox1->Children()) frames += dynamic_cast<web::Frame*>(c) != nullptr;
    EXPECT_EQ(frames, 1u);
}

}  // namespace
