/*
 * Tests the new-connection wizard by driving its form through a web harness. Page 1 leads to page
 * 2, where the server and login are chosen, and page 2 leads to page 3, where the user picks a
 * new, an existing or a migrated database; Finish stores the connection in the ini files. The base
 * fixture gives each test a fresh data folder and session. ConnectionWizardOnServer adds a
 * PostgreSQL server and a unique database name that it drops afterwards. ConnectionWizardMigration
 * also builds an old embedded database file before each test. Each test clicks, types and chooses
 * on the form, then checks the last message, the page number, the ini values and the server's
 * contents.
 */
#include "core/Select_New_Connection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "core/Screen_Openers.h"
#include "core/Session_Connect.h"
#include "core/Session_Log.h"
#include "platform/os/IniFile.h"
#include "platform/os/PasswordHash.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/PageControl.h"
#include "platform/web/StdControls.h"
#include "tests/core/Core_TestSession.h"
#include "tests/core/FakeConnectionHost.h"
#include "tests/support/PgDatabase.h"

namespace {

// Opens the wizard in a session whose data folder is a fresh folder inside the program folder that
// ProgramFolderTest prepares.
class ConnectionWizard : public coretest::ProgramFolderTest {
protected:
    // The data folder must exist before the session starts, and it ends in "/" because callers
    // append file names to it directly, as in dataFolder + "Database.ini".
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dataFolder = dir.str() + "/data/";
        std::filesystem::create_directories(dataFolder);
        // The lambda fills in the session module as it is created. The Arabic test replaces this
        // harness with one configured differently.
        harness = StartSession([this](TUniMainModule& m) { m.DataFolder = dataFolder; });
    }
    // ShowSelectNewConnection runs on the session's thread through Run, and the window is then
    // looked up by type. EXPECT_NE is used because ASSERT_* cannot be used in a function that
    // returns a value.
    TSelectNewConnectionForm& Open() {
        harness->Run([] { ShowSelectNewConnection(); });
        auto* f = harness->Window<TSelectNewConnectionForm>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // The most recent message the session showed. The "(no message)" placeholder makes a failing
    // EXPECT_EQ say plainly that nothing was shown.
    std::string Last() const {
        auto m = harness->Messages();
        return m.empty() ? std::string("(no message)") : m.back();
    }
    // Page 2 with the server and a named login, then Next.
    void LogIn(TSelectNewConnectionForm& f, const std::string& server, const std::string& user) {
        // The user name box is only usable after the user/password login is chosen, so the choice
        // comes before the typing.
        harness->Type(*f.CbSqlServersList, server);
        harness->Choose(*f.rgLogin, TSelectNewConnectionForm::kLoginUserPassword);
        harness->Type(*f.eUserName, user);
        harness->Click(*f.btnNext);
    }

    // Ends in "/"; it is both the module's DataFolder and the folder where Database.ini and the
    // trace log are written.
    std::string dataFolder;
    std::unique_ptr<web::Harness> harness;
};

// Covers the first two pages without a server: the defaults, the refusals, and Prev and Cancel.
TEST_F(ConnectionWizard, PagesStartWithTheServerDefaultsAndRefuseAMissingOrUnreachableServer) {
    auto& f = Open();
    EXPECT_EQ(f.PageNo, 1);
    EXPECT_FALSE(f.btnPrev->Enabled());
    EXPECT_FALSE(f.btnFinish->Visible());
    EXPECT_EQ(f.Settings.EngineType, etSQLServer);
    EXPECT_EQ(f.Settings.ConnectionType, dbctServer);

    // Next from page 1 shows page 2 and hides page 1's tab rather than leaving it visible.
    harness->Click(*f.btnNext);
    EXPECT_EQ(f.PageNo, 2);
    EXPECT_EQ(f.Pages->ActivePage(), f.Page2);
    EXPECT_FALSE(f.Page1->TabVisible());
    // Page 2 starts on "localhost" with server authentication, so the user/password group stays
    // disabled until the other login is chosen.
    EXPECT_EQ(f.CbSqlServersList->Text(), "localhost");
    EXPECT_EQ(f.rgLogin->ItemIndex(), TSelectNewConnectionForm::kLoginServerAuth);
    EXPECT_FALSE(f.gbUserPassword->Enabled());
    EXPECT_EQ(f.Settings.AdminUserName, "Admin");

    // A server name of only spaces counts as missing.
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
    // Each kind of login gives its own message, and the wizard stays on page 2 after each failure.
    for (auto& c : unreachable) {
        harness->Choose(*f.rgLogin, c.login);
        harness->Type(*f.eUserName, "someone");
        harness->Click(*f.btnNext);
        EXPECT_EQ(Last(), c.message);
        EXPECT_EQ(f.PageNo, 2);
    }
    // Prev returns to page 1, where Prev is disabled again.
    harness->Click(*f.btnPrev);
    EXPECT_EQ(f.PageNo, 1);
    EXPECT_FALSE(f.btnPrev->Enabled());
    harness->Click(*f.btnCancel);
    // Cancel closes the wizard, so no window of its type is left.
    EXPECT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr);
}

// The session is rebuilt with right-to-left set before the wizard opens, so the wizard's messages
// come out in Arabic.
TEST_F(ConnectionWizard, AnArabicSessionGetsArabicMessages) {
    harness = StartSession([this](TUniMainModule& m) {
        m.DataFolder = dataFolder;
        m.SetRTL(true);
    });
    auto& f = Open();
    harness->Click(*f.btnNext);
    // Typing an empty string clears the "localhost" default, which triggers the missing-server
    // message.
    harness->Type(*f.CbSqlServersList, "");
    harness->Click(*f.btnNext);
    EXPECT_EQ(Last(), "من فضلك قم بتحديد خادم قاعدة البيانات.");
}

TEST_F(ConnectionWizard, TheSessionsWizardOpenerIsTheWizard) {
    // The opener is registered under kConnectionWizardKey, and OpenScreen must reach the wizard
    // through that key alone.
    RegisterScreenOpener(kConnectionWizardKey, ShowSelectNewConnection);
    harness->Run([] { OpenScreen(kConnectionWizardKey); });
    EXPECT_NE(harness->Window<TSelectNewConnectionForm>(), nullptr);
}

// ---- On a server ----

class ConnectionWizardOnServer : public ConnectionWizard {
protected:
    void SetUp() override {
        // Runs before the base SetUp so no session is started when the server is unavailable. If
        // it skips, probe stays null and TearDown drops nothing.
        TORVANE_PG_OR_SKIP();
        ConnectionWizard::SetUp();
        probe = std::make_unique<testsupport::PgTestDatabase>();
        // The server is "host" or "host:port"; for example, host "db" with port "5433" gives
        // "db:5433", and an empty port leaves just "db".
        server = probe->param("host") + (probe->param("port").empty() ? "" : ":" + probe->param("port"));
        user = probe->param("user");
        std::random_device rd;
        // Combines the process id with a random number below 100000, for example
        // "WizardTest4242_31337", so concurrent runs against one server use different databases.
        name = "WizardTest" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 100000);
    }
    void TearDown() override {
        if (probe) {
            // Connects to the "postgres" maintenance database, because a database cannot be
            // dropped from a connection to itself. WITH (FORCE) also ends sessions still connected
            // to it.
            auto master = db::Connection::openPostgres(ServerConnectionParams(server, user, "", "postgres", false));
            master->execute("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        }
        ConnectionWizard::TearDown();
    }
    // Reads a key from the section named after the test's database in Database.ini, giving "" when
    // the key is missing.
    std::string Ini(const std::string& key) { return os::IniReadString(dataFolder + "Database.ini", name, key, ""); }

    std::unique_ptr<testsupport::PgTestDatabase> probe;
    std::string server, user, name;
};

TEST_F(ConnectionWizardOnServer, CreatesTheNewDatabaseWithItsAdministratorAndStoresTheConnection) {
    auto& f = Open();
    harness->Click(*f.btnNext);
    LogIn(f, server, user);
    // ASSERT stops the test if the login failed, and the message explains why the wizard stayed on
    // page 2.
    ASSERT_EQ(f.PageNo, 3) << Last();
    EXPECT_TRUE(f.btnFinish->Visible());
    EXPECT_FALSE(f.btnNext->Visible());
    // Page 3 starts on a new database, with a default name and description already filled in.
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

    // Uses the unique name so TearDown can drop the database.
    harness->Type(*f.xNewDBName, name);
    // An empty description makes the wizard store the page's default description.
    harness->Type(*f.XDBDesc, "");
    harness->Click(*f.btnFinish);
    ASSERT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr) << Last();
    // Finish writes the new name as DataSource in the program ini's [Connection] section, and the
    // engine, connection type and description in the database's own section.
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), name);
    EXPECT_EQ(Ini("Engine"), "2");
    EXPECT_EQ(Ini("ConnectionType"), "2");
    EXPECT_EQ(Ini("Description"), "KelmoryDB");
    auto conn = db::Connection::openPostgres(ServerConnectionParams(server, user, "", name, false));
    // Ordered by User_id, the administrators group comes first, followed by Admin with Parent_id
    // 1.
    auto users = conn->query("SELECT User_name, Parent_id FROM secUsers ORDER BY User_id");
    ASSERT_EQ(users.rows.size(), 2u);
    EXPECT_EQ(users.rows[0][0].toString(), "Administrators المديرين");
    EXPECT_EQ(users.rows[1][0].toString(), "Admin");
    EXPECT_EQ(users.rows[1][1].toString(), "1");
    EXPECT_FALSE(harness->GetSession().State<TUniMainModule>()->Conn.Connected());  // used from the next session

    // The wizard again, from page 1: the same name is refused by the server and the wizard stays open.
    auto& again = Open();
    EXPECT_EQ(again.PageNo, 1);
    harness->Click(*again.btnNext);
    LogIn(again, server, user);
    harness->Type(*again.xNewDBName, name);
    harness->Click(*again.btnFinish);
    // The server's own error text follows the wizard's message, so the test looks for the message
    // inside it rather than comparing the whole text.
    EXPECT_NE(Last().find("Error While Creating Database."), std::string::npos) << Last();
    EXPECT_NE(harness->Window<TSelectNewConnectionForm>(), nullptr);

    // An existing database: a typed name must be one of the server's.
    harness->Choose(*again.rgDatabase, TSelectNewConnectionForm::kExistingDatabase);
    // Switching to an existing database enables that group and empties the new-name box.
    EXPECT_TRUE(again.gbExistedDB->Enabled());
    EXPECT_EQ(again.xNewDBName->Text(), "");
    harness->Click(*again.btnFinish);
    EXPECT_EQ(Last(), "Please Specify the Database.");
    // Index -1 with a text sends a typed value that was not picked from the list.
    harness->SetValue(*again.ExistingSQLDbName, web::json{{"index", -1}, {"text", name + "x"}});
    harness->Click(*again.btnFinish);
    EXPECT_EQ(Last(), "The Specified Database doesn't Exist.");
    bool listed = false;
    // The database created above must appear among the server databases the wizard lists.
    for (auto& item : again.ExistingSQLDbName->Items()) listed = listed || item.en == name;
    EXPECT_TRUE(listed);
    // Clears DataSource so the check that follows shows that this Finish wrote it.
    WriteIniValue("Connection", "DataSource", "");
    harness->SetValue(*again.ExistingSQLDbName, web::json{{"index", -1}, {"text", name}});
    harness->Click(*again.btnFinish);
    EXPECT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr) << Last();
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), name);
}

// ---- Migration of an old embedded database ----

class ConnectionWizardMigration : public ConnectionWizardOnServer {
protected:
    void SetUp() override {
        ConnectionWizardOnServer::SetUp();
        // When the server check skipped, probe is null and no old file is built.
        if (!probe) return;
        // The old file: the program's schema, its administrator "Admin" and one customer.
        schematest::FakeHost host(dataFolder);
        TMMConnectionSettings old(dataFolder);
        old.DatabaseName = "OldShop";
        old.EngineType = etAccess;
        old.AdminGroupName = "Admins";
        old.AdminUserName = "Admin";
        old.AdminUserPass = "s3cret";
        // Creates OldShop.db in the data folder with the program's schema and the Admin user with
        // password "s3cret" in the group "Admins".
        ASSERT_TRUE(TKRZAdoConnection(host).CreateNewAccessDatabase(old)) << host.messages.size();
        auto c = db::Connection::openSqlite(dataFolder + "OldShop.db");
        // The single customer row is what the migration test later expects on the server.
        c->execute("INSERT INTO Customers (Cust_id, Name_e, Credit_limit) VALUES (7, 'Kareem', 12.5)");
    }
    // Page 3 with the migration chosen and its fields filled.
    TSelectNewConnectionForm& Migration(const std::string& file, const std::string& password) {
        // Reaches page 3 through a real login, then fills every migration field, including the
        // administrator name that the checkbox enables.
        auto& f = Open();
        harness->Click(*f.btnNext);
        LogIn(f, server, user);
        harness->Choose(*f.rgDatabase, TSelectNewConnectionForm::kMigrateFile);
        harness->Type(*f.MigrationDBAccessName, file);
        harness->Type(*f.MigrationAccessAdminPassword, password);
        harness->Check(*f.cbAdimUsername, true);
        harness->Type(*f.MAccessAdminUserName, "Admin");
        harness->Type(*f.MigrationSQLDBName, name);
        return f;
    }
    // Asks the server's catalogue whether a database with the test's name exists, so a refused or
    // failed migration can be shown to have left none.
    bool Exists() {
        auto master = db::Connection::openPostgres(ServerConnectionParams(server, user, "", "postgres", false));
        return master->query("SELECT 1 FROM pg_database WHERE datname = ?", {name}).rows.size() == 1;
    }
    // Reads the whole trace log from the data folder, where the migration writes its steps.
    std::string TraceLog() {
        std::ifstream in(dataFolder + kTraceLogName);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// Each refusal is checked to leave no database on the server; then a wrong administrator name, and
// finally a full migration.
TEST_F(ConnectionWizardMigration, RefusesAWrongFileOrPasswordThenCopiesTheOldDatabaseWithItsUsers) {
    struct {
        const char* file;
        const char* password;
        const char* message;
    } refused[] = {
        {"", "s3cret", "Please Fill The Access Database Name."},
        {"Missing.db", "s3cret", "The Specified File doesn't Exist."},
        {"../data/OldShop.db", "s3cret", "The Specified File doesn't Exist."},  // never a path
        {"OldShop.db", "wrong", "Invalid Admin Password."},
    };
    // Starts with empty fields; each case then types its own file and password.
    auto& f = Migration("", "");
    for (auto& c : refused) {
        SCOPED_TRACE(c.file);
        harness->Type(*f.MigrationDBAccessName, c.file);
        harness->Type(*f.MigrationAccessAdminPassword, c.password);
        harness->Click(*f.btnFinish);
        EXPECT_EQ(Last(), c.message);
        EXPECT_FALSE(Exists());
    }
    // A valid file and password with an unknown administrator name is refused with its own
    // message.
    harness->Type(*f.MAccessAdminUserName, "Nobody");
    harness->Type(*f.MigrationDBAccessName, "OldShop.db");
    harness->Type(*f.MigrationAccessAdminPassword, "s3cret");
    harness->Click(*f.btnFinish);
    EXPECT_EQ(Last(), "Invalid admin User Name");

    harness->Type(*f.MAccessAdminUserName, "Admin");
    harness->Click(*f.btnFinish);
    // A successful migration closes the wizard and points DataSource at the new database.
    ASSERT_EQ(harness->Window<TSelectNewConnectionForm>(), nullptr) << Last();
    EXPECT_EQ(Last(), "Migration process completed");
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), name);
    auto conn = db::Connection::openPostgres(ServerConnectionParams(server, user, "", name, false));
    auto cust = conn->query("SELECT Name_e, Credit_limit FROM Customers");
    ASSERT_EQ(cust.rows.size(), 1u);
    EXPECT_EQ(cust.rows[0][0].toString(), "Kareem");
    // The credit limit is compared as money, so its decimal part has to survive the copy.
    EXPECT_EQ(cust.rows[0][1].toMoney(), db::Money::fromText("12.5"));
    // The old users stay as they were, passwords included.
    EXPECT_TRUE(os::VerifyPassword(
        conn->queryValue("SELECT User_pass FROM secUsers WHERE User_name = 'Admin'").toString(), "s3cret"));
    EXPECT_EQ(conn->queryValue("SELECT count(*) FROM secUsers").toInt(), 2);
    // The temporary copy of the old file is removed after a successful migration.
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "$$KRZ$$Temp$$KRZ$$.db"));
}

// Makes the copy fail partway through, then checks the rollback, the cleanup and the order of the
// trace log lines.
TEST_F(ConnectionWizardMigration, AFailedCopyLeavesNoDatabaseAndLogsTheRollback) {
    // An older file whose customer numbers are text: they do not fit the server's number column.
    auto old = db::Connection::openSqlite(dataFolder + "OldShop.db");
    old->execute("DROP TABLE Customers");
    old->execute("CREATE TABLE Customers (Cust_id text, Name_e text)");
    old->execute("INSERT INTO Customers VALUES ('seven', 'Kareem')");
    old->close();
    auto& f = Migration("OldShop.db", "s3cret");
    harness->Click(*f.btnFinish);
    // After the failure the wizard stays open, the server database is dropped and DataSource stays
    // empty.
    EXPECT_EQ(Last(), "Error While Converting Database, Migrated Data will be deleted.");
    EXPECT_NE(harness->Window<TSelectNewConnectionForm>(), nullptr);
    EXPECT_FALSE(Exists());
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), "");
    const std::string log = TraceLog();
    // Each search starts where the previous line was found, so the lines must appear in this
    // order. The loop stops at the first missing line to avoid a chain of follow-on failures.
    size_t at = 0;
    for (const char* line : {"Filling table customers Failled",  // the server names its tables in lower case "Process
                                                                 // of migration failed", "start Rollingback",
                             "Rollingback completed", "Deleting Temp Access file started",
                             "Deleting Temp Access file Completed", "Droping SQL Database started"}) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
        if (at == std::string::npos) break;
    }
}

}  // namespace
