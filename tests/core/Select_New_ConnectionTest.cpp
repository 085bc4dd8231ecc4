#include "core/Select_New_Connection.h"

#include "complib/T11_Ini.h"
#include "core/Screen_Openers.h"
#include "core/Session_Connect.h"
#include "platform/os/IniFile.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "platform/web/PageControl.h"
#include "tests/core/Core_TestSession.h"
#include "tests/support/PgDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

class ConnectionWizard : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dataFolder = dir.str() + "/data/";
        std::filesystem::create_directories(dataFolder);
        harness = StartSession([this](TUniMainModule& m) { m.DataFolder = dataFolder; });
    }
    TSelectNewConnectionForm& Open() {
        harness->Run([] { ShowSelectNewConnection(); });
        auto* f = harness->Window<TSelectNewConnectionForm>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    std::string Last() const {
        auto m = harness->Messages();
        return m.empty() ? std::string("(no message)") : m.back();
    }
    // Page 2 with the server and a named login, then Next.
    void LogIn(TSelectNewConnectionForm& f, const std::string& server, const std::string& user) {
        harness->Type(*f.CbSqlServersList, server);
        harness->Choose(*f.rgLogin, TSelectNewConnectionForm::kLoginUserPassword);
        harness->Type(*f.eUserName, user);
        harness->Click(*f.btnNext);
    }

    std::string dataFolder;
    std::unique_ptr<web::Harness> harness;
};

TEST_F(ConnectionWizard, PagesStartWithTheServerDefaultsAndRefuseAMissingOrUnreachableServer) {
    auto& f = Open();
    EXPECT_EQ(f.PageNo, 1);
    EXPECT_FALSE(f.btnPrev->Enabled());
    EXPECT_FALSE(f.btnFinish->Visible());
    EXPECT_EQ(f.Settings.EngineType, etSQLServer);
    EXPECT_EQ(f.Settings.ConnectionType, dbctServer);

    harness->Click(*f.btnNext);
    EXPECT_EQ(f.PageNo, 2);
    EXPECT_EQ(f.Pages->ActivePage(), f.Page2);
    EXPECT_FALSE(f.Page1->TabVisible());
    EXPECT_EQ(f.CbSqlServersList->Text(), "localhost");
    EXPECT_EQ(f.rgLogin->ItemIndex(), TSelectNewConnectionForm::kLoginServerAuth);
    EXPECT_FALSE(f.gbUserPassword->Enabled());
    EXPECT_EQ(f.Settings.AdminUserName, "Admin");

    harness->Type(*f.CbSqlServersList, "  ");
    harness->Click(*f.btnNext);
    EXPECT_EQ(Last(), "Please Select SQL Server.");
    EXPECT_EQ(f.PageNo, 2);

    harness->Type(*f.CbSqlServersList, "127.0.0.1:1");
    harness->Choose(*f.rgLogin, TSelectNewConnectionForm::kLoginUserPassword);
    EXPECT_TRUE(f.gbUserPassword->Enabled());
    harness->Click(*f.btnNext);
    EXPECT_EQ(Last(), "Please Select SQL Server.");  // a login without a user name

    // Nothing listens on port 1: no connection, told by the kind of login.
    struct {
        int login;
        const char* message;
    } unreachable[] = {{TSelectNewConnectionForm::kLoginUserPassword, "Invalid user name or password"},
                       {TSelectNewConnectionForm::kLoginServerAuth, "No connection authority to the server."}};
    for (auto& c : unreachable) {
        harness->Choose(*f.rgLogin, c.login);
        harness->Type(*f.eUserName, "someone");
        harness->Click(*f.btnNext);
        EXPECT_EQ(Last(), c.message);
        EXPECT_EQ(f.PageNo, 2);
    }
    harness->Click(*f.btnPrev);
    EXPECT_EQ(f.PageNo, 1);
    EXPECT_FALSE(f.btnPrev->Enabled());
    harness->Click(*f.btnCancel);
    EXPECT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr);
}

TEST_F(ConnectionWizard, TheSessionsWizardOpenerIsTheWizard) {
    RegisterScreenOpener(kConnectionWizardKey, ShowSelectNewConnection);
    harness->Run([] { OpenScreen(kConnectionWizardKey); });
    EXPECT_NE(harness->Window<TSelectNewConnectionForm>(), nullptr);
}

// ---- On a server ----

class ConnectionWizardOnServer : public ConnectionWizard {
protected:
    void SetUp() override {
        TORVANE_PG_OR_SKIP();
        ConnectionWizard::SetUp();
        probe = std::make_unique<testsupport::PgTestDatabase>();
        server = probe->param("host") + (probe->param("port").empty() ? "" : ":" + probe->param("port"));
        user = probe->param("user");
        std::random_device rd;
        name = "WizardTest" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 100000);
    }
    void TearDown() override {
        if (probe) {
            auto master = db::Connection::openPostgres(ServerConnectionParams(server, user, "", "postgres", false));
            master->execute("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        }
        ConnectionWizard::TearDown();
    }
    std::string Ini(const std::string& key) { return os::IniReadString(dataFolder + "Database.ini", name, key, ""); }

    std::unique_ptr<testsupport::PgTestDatabase> probe;
    std::string server, user, name;
};

TEST_F(ConnectionWizardOnServer, CreatesTheNewDatabaseWithItsAdministratorAndStoresTheConnection) {
    auto& f = Open();
    harness->Click(*f.btnNext);
    LogIn(f, server, user);
    ASSERT_EQ(f.PageNo, 3) << Last();
    EXPECT_TRUE(f.btnFinish->Visible());
    EXPECT_FALSE(f.btnNext->Visible());
    EXPECT_EQ(f.xNewDBName->Text(), "KelmoryDB");
    EXPECT_EQ(f.XDBDesc->Text(), "KelmoryDB");
    EXPECT_TRUE(f.gbNewDB_S->Enabled());
    EXPECT_FALSE(f.gbExistedDB->Enabled());

    harness->Choose(*f.rgDatabase, TSelectNewConnectionForm::kNewDatabase);  // chosen again: name emptied
    harness->Click(*f.btnFinish);
    EXPECT_EQ(Last(), "Please Fill The Database Name.");

    // Database names keep letters (Arabic ones too), digits, "(", ")", "-" and "_" only.
    harness->Type(*f.xNewDBName, "Shop 1;DROP'x\"(ب)-_é");
    harness->Run([] {});  // the typed text arrives with the next event
    EXPECT_EQ(f.xNewDBName->Text(), "Shop1DROPx(ب)-_");

    harness->Type(*f.xNewDBName, name);
    harness->Type(*f.XDBDesc, "");
    harness->Click(*f.btnFinish);
    ASSERT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr) << Last();
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), name);
    EXPECT_EQ(Ini("Engine"), "2");
    EXPECT_EQ(Ini("ConnectionType"), "2");
    EXPECT_EQ(Ini("Description"), "KelmoryDB");
    auto conn = db::Connection::openPostgres(ServerConnectionParams(server, user, "", name, false));
    auto users = conn->query("SELECT User_name, Parent_id FROM secUsers ORDER BY User_id");
    ASSERT_EQ(users.rows.size(), 2u);
    EXPECT_EQ(users.rows[0][0].toString(), "Administrators المديرين");
    EXPECT_EQ(users.rows[1][0].toString(), "Admin");
    EXPECT_EQ(users.rows[1][1].toString(), "1");
    EXPECT_FALSE(harness->GetSession().State<TUniMainModule>()->Conn.Connected());  // used from the next session

    // The wizard again: the same name is refused by the server and the wizard stays open.
    auto& again = Open();
    harness->Click(*again.btnNext);
    LogIn(again, server, user);
    harness->Type(*again.xNewDBName, name);
    harness->Click(*again.btnFinish);
    EXPECT_NE(Last().find("Error While Creating Database."), std::string::npos) << Last();
    EXPECT_NE(harness->Window<TSelectNewConnectionForm>(), nullptr);

    // An existing database: a typed name must be one of the server's.
    harness->Choose(*again.rgDatabase, TSelectNewConnectionForm::kExistingDatabase);
    EXPECT_TRUE(again.gbExistedDB->Enabled());
    EXPECT_EQ(again.xNewDBName->Text(), "");
    harness->Click(*again.btnFinish);
    EXPECT_EQ(Last(), "Please Specify the Database.");
    harness->SetValue(*again.ExistingSQLDbName, web::json{{"index", -1}, {"text", name + "x"}});
    harness->Click(*again.btnFinish);
    EXPECT_EQ(Last(), "The Specified Database doesn't Exist.");
    bool listed = false;
    for (auto& item : again.ExistingSQLDbName->Items()) listed = listed || item.en == name;
    EXPECT_TRUE(listed);
    WriteIniValue("Connection", "DataSource", "");
    harness->SetValue(*again.ExistingSQLDbName, web::json{{"index", -1}, {"text", name}});
    harness->Click(*again.btnFinish);
    EXPECT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr) << Last();
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), name);
}

}  // namespace
