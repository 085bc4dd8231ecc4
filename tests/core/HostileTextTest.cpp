// Texts that break naive SQL or HTML, typed into the text fields of the login dialog and the
// main form's finder: each gets the field's own message or none, the database is unchanged,
// and the session goes on to a normal login and search.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/MainForm.h"
#include "core/Screen_Openers.h"
#include "core/Screen_Registry.h"
#include "core/Sec_Login.h"
#include "core/Sec_Login_Throttle.h"
#include "platform/db/Connection.h"
#include "tests/core/Core_TestSession.h"
#include "tests/support/HostileTexts.h"

namespace {

class HostileText : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directories(dir / "files");
        RegisterSystemScreens();
        web::RegisterFrameClass(kFloorPlanFrameClass,
                                [](web::Control* p) -> web::Frame* { return new TEmptyFloorPlanFrame(p); });
        web::HarnessOptions o;
        o.cacheRoot = dir / "cache";
        h = StartSession([](TUniMainModule& m) { m.Session().GetForm<TMainForm>().Show(); }, o);
    }
    TMainForm& Main() { return *dynamic_cast<TMainForm*>(h->GetSession().FindForm("MainForm")); }
    TSecLogin& OpenLogin() {
        h->Click(*Main().btnLogin);
        return h->GetSession().GetForm<TSecLogin>();
    }
    void TryLogin(TSecLogin& f, const std::string& name, const std::string& password) {
        h->Type(*f.XUserName, name);
        h->Type(*f.XPassword, password);
        h->Click(*f.btnOk);
    }
    // Read on a connection of its own: a page nobody logged into holds none.
    std::string UsersTable() {
        std::string all;
        auto conn = db::Connection::openSqlite((dir / "files" / "Torvane.db").string());
        auto rs = conn->query("SELECT User_id, User_name, User_pass FROM secUsers ORDER BY User_id");
        for (auto& row : rs.rows)
            for (auto& v : row) all += v.toString() + "|";
        return all;
    }
    std::unique_ptr<web::Harness> h;
};

TEST_F(HostileText, LoginFieldsRefuseEveryTextAndChangeNothing) {
    const std::string before = UsersTable();
    ASSERT_FALSE(before.empty());
    for (const auto& text : hostile::Texts()) {
        for (auto [name, password] : {std::pair{text, std::string("admin")}, std::pair{std::string("admin"), text}}) {
            TSecLogin& login = OpenLogin();
            TryLogin(login, name, password);
            for (const auto& m : h->Messages())
                EXPECT_EQ(m, "Incorrect user name or password.") << hostile::Label(text);
            EXPECT_EQ(Module(*h).UserInfo.User_id, 0) << hostile::Label(text);
            h->Click(*login.btnCancel);
            // Each text is tried as if after a quiet while: the delay after repeated failures
            // is not what is looked at here.
            LoginThrottle().Succeeded(h->GetSession().ClientAddress(), name);
        }
    }
    EXPECT_EQ(UsersTable(), before);
    TSecLogin& login = OpenLogin();
    TryLogin(login, "admin", "admin");
    EXPECT_EQ(Module(*h).UserInfo.User_id, 2);
}

TEST_F(HostileText, FinderAnswersEveryTextWithItsOwnMessage) {
    TryLogin(OpenLogin(), "admin", "admin");
    ASSERT_TRUE(Main().PF1->Visible());
    for (const auto& text : hostile::Texts()) {
        h->Type(*Main().edUnit, text);
        h->Click(*Main().btnFind);
        for (const auto& m : h->Messages()) EXPECT_EQ(m, "Incorrect Room No") << hostile::Label(text);
    }
    EXPECT_TRUE(Main().PF1->Visible());
    EXPECT_EQ(Module(*h).UserInfo.User_id, 2);
}

}  // namespace
