/*
 * Exercises the connection controller against a fake host that records messages, questions, wizard
 * launches and the opened connection. Each fixture points the library paths at a temporary program
 * folder whose files subfolder holds Database.ini. Tests write sections there, construct a
 * controller over a host and call DoConnectDB or the create and drop methods. They then check
 * files, ini keys and the host's records. Server tests run only when a test PostgreSQL cluster is
 * available, and each uses a randomly named database that TearDown drops.
 */
#include "core/DBConnectionModule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "platform/db/PgConnection.h"
#include "platform/os/IniFile.h"
#include "platform/os/PasswordHash.h"
#include "tests/core/FakeConnectionHost.h"
#include "tests/support/PgDatabase.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

using schematest::FakeHost;

namespace {

class ConnectionModule : public ::testing::Test {
protected:
    void SetUp() override {
        // Set first so the library's paths name this test's folder. The data folder, with its
        // trailing slash, is where Database.ini and the database files go.
        InitLibraryPaths(program.str());
        dataFolder = (program / "files").string() + "/";
        fs::create_directories(dataFolder);
    }
    std::string DatabaseIni() { return dataFolder + "Database.ini"; }
    // The embedded database "Shop", made and configured as the data source.
    void ConfigureShop(FakeHost& h) {
        // One controller makes the file and the tests connect with a new one, so nothing carries
        // over inside a controller.
        TKRZAdoConnection maker(h);
        auto s = EmbeddedShop();
        ASSERT_TRUE(maker.CreateNewAccessDatabase(s));
        // A section without an Engine key is an embedded connection.
        os::IniWriteString(DatabaseIni(), "Shop", "DataPath", dataFolder);
        // DoConnectDB reads this key to pick the section.
        WriteIniValue("Connection", "DataSource", "Shop");
    }
    // A new embedded database "Shop" in the data folder, made by the controller itself.
    TMMConnectionSettings EmbeddedShop() {
        TMMConnectionSettings s(dataFolder);
        s.DatabaseName = "Shop";
        s.EngineType = etAccess;
        s.DataPath = dataFolder;
        s.AdminGroupName = "Admins";
        s.AdminUserName = "boss";
        s.AdminUserPass = "s3cret";
        return s;
    }

    testsupport::TempDir program;
    std::string dataFolder;
    FakeHost host{""};
};

TEST_F(ConnectionModule, WithoutADataSourceTheWizardStartsAndNothingConnects) {
    FakeHost h(dataFolder);
    TKRZAdoConnection c(h);
    // With no data source the wizard starts once, LastLanguage is written as 0, and no settings or
    // connection are set.
    EXPECT_FALSE(c.DoConnectDB());
    EXPECT_EQ(h.wizards, 1);
    EXPECT_EQ(ReadIniValue("Language", "LastLanguage", "unset"), "0");
    EXPECT_EQ(c.ConnectionSettings, nullptr);
    EXPECT_EQ(h.conn, nullptr);
}

TEST_F(ConnectionModule, CreatesAnOwnerOnlyEmbeddedDatabaseWithItsAdministratorAndRefusesToOverwriteIt) {
    FakeHost h(dataFolder);
    TKRZAdoConnection c(h);
    auto s = EmbeddedShop();
    ASSERT_TRUE(c.CreateNewAccessDatabase(s)) << (h.messages.empty() ? "" : h.messages[0]);
    const std::string file = dataFolder + "Shop.db";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the database file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto db = db::Connection::openSqlite(file);
    auto users =
        db->query("SELECT User_id, Parent_id, User_name, User_pass, Features FROM secUsers ORDER BY User_id").rows;
    // Two users: the group row first, then the administrator under parent id 1.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0][2].toString(), "Admins");
    EXPECT_EQ(users[1][1].toInt(), 1);
    // The password column holds a hash that verifies against the typed password, not the password
    // itself.
    EXPECT_TRUE(os::VerifyPassword(users[1][3].toString(), "s3cret")) << users[1][3].toString();  // stored hashed
    EXPECT_EQ(users[1][4].toInt(), 4095);
    auto settings = db->query("SELECT Setting_id, Setting_value FROM Settings ORDER BY Setting_id").rows;
    ASSERT_EQ(settings.size(), 5u);
    EXPECT_EQ(settings[0][1].toString(), "4.0.11");
    EXPECT_EQ(settings[1][1].toString(), "False");
    EXPECT_EQ(settings[2][1].toString(), dataFolder + "BackUp/");
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM Lists").toInt(), 25);
    db->execute("INSERT INTO Items (Item_id, Name_e) VALUES (1, 'Tea')");
    for (const char* side : {"-wal", "-shm"})  // the engine's side files take the database's mode
        if (::stat((file + side).c_str(), &st) == 0) EXPECT_EQ(st.st_mode & 0777, 0600u) << side;
    db.reset();

    // A second create over the existing file fails with one message and keeps the inserted row, so
    // the file was not replaced.
    EXPECT_FALSE(c.CreateNewAccessDatabase(s));
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_NE(h.messages[0].find("The database file exists already"), std::string::npos);
    EXPECT_EQ(db::Connection::openSqlite(file)->queryValue("SELECT Name_e FROM Items").toString(), "Tea");
}

TEST_F(ConnectionModule, AFailedEmbeddedCreationLeavesNoFileBehind) {
    FakeHost h(dataFolder);
    TKRZAdoConnection c(h);
    auto s = EmbeddedShop();
    // This differs from the group name only in case, yet counts as the same name.
    s.AdminUserName = "ADMINS";  // the same name as the group: the unique name index refuses it
    EXPECT_FALSE(c.CreateNewAccessDatabase(s));
    // The failed creation leaves no partly written file.
    EXPECT_FALSE(fs::exists(dataFolder + "Shop.db"));
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_NE(h.messages[0].find("Error While Creating Database."), std::string::npos);

    s = EmbeddedShop();
    // A data folder that does not exist also fails and adds a second message.
    s.DataPath = dataFolder + "missing/";
    EXPECT_FALSE(c.CreateNewAccessDatabase(s));
    EXPECT_EQ(h.messages.size(), 2u);

    // A name is a file name in the chosen folder, never a path to somewhere else.
    for (const char* name : {"../escape", "a/b", "..", "  ", "x\\y"}) {
        s = EmbeddedShop();
        s.DatabaseName = name;
        EXPECT_FALSE(c.CreateNewAccessDatabase(s)) << name;
        EXPECT_NE(h.messages.back().find("The database name cannot be used"), std::string::npos);
    }
    // Shows that the "../escape" name created nothing in the parent folder.
    EXPECT_FALSE(fs::exists(program.path() / "escape.db"));
}

TEST_F(ConnectionModule, ConnectsToTheConfiguredEmbeddedDatabaseAndRemembersIt) {
    FakeHost h(dataFolder);
    ConfigureShop(h);

    TKRZAdoConnection c(h);
    ASSERT_TRUE(c.DoConnectDB());
    ASSERT_NE(h.conn, nullptr);
    EXPECT_EQ(h.conn->engine(), db::Engine::Sqlite);
    EXPECT_EQ(h.conn->queryValue("SELECT User_name FROM secUsers WHERE User_id = 2").toString(), "boss");
    // A successful embedded connect sets DBType to 1 and SQLTrueValue to -1.
    EXPECT_EQ(DBType, 1);
    EXPECT_EQ(SQLTrueValue, -1);
    // The new embedded database lists 27 tables. Field lists come back bracketed and
    // comma-separated.
    EXPECT_EQ(c.FillTableList(*h.conn).size(), 27u);
    EXPECT_EQ(c.GetTableFields("LStatus", *h.conn), "[Status_id],[Name_a],[Name_e]");
    // The script read for the server engine begins with the citext extension line.
    EXPECT_EQ(c.ReadSQL(etSQLServer).rfind("CREATE EXTENSION IF NOT EXISTS citext;\r\n", 0), 0u);
    // Connecting records engine 1 in the section, lists the source under Data Sources, and leaves
    // Database.ini readable by the owner only.
    EXPECT_EQ(os::IniReadString(DatabaseIni(), "Shop", "Engine", ""), "1");
    EXPECT_EQ(os::IniReadString(DatabaseIni(), "Data Sources", "Shop", ""), "0");
    struct stat st {};
    ASSERT_EQ(::stat(DatabaseIni().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    bool embedded = false;
    // Both readers find the configured source and report it as embedded, and the engine type is
    // written under AppDBType.
    EXPECT_TRUE(InitAppDBType(dataFolder));
    EXPECT_TRUE(ReadConfiguredEngine(embedded, dataFolder));
    EXPECT_TRUE(embedded);
    EXPECT_EQ(ReadIniValue("AppDBType", "DBType", ""), "1");
    EXPECT_EQ(ReadIniValue("AppDBType", "IsAccess", ""), "True");
}

TEST_F(ConnectionModule, AFailedOpenShowsTheErrorAndAsksForANewConnection) {
    // An embedded section, by its engine value 1, whose database file does not exist.
    os::IniWriteString(DatabaseIni(), "Gone", "Engine", "1");
    os::IniWriteString(DatabaseIni(), "Gone", "DataPath", dataFolder);
    WriteIniValue("Connection", "DataSource", "Gone");
    // Both answers are replayed: only 6 starts the wizard, and neither adds a message.
    for (int answer : {7, 6}) {
        FakeHost h(dataFolder);
        TKRZAdoConnection c(h);
        EXPECT_FALSE(c.DoConnectDB());
        EXPECT_FALSE(fs::exists(dataFolder + "Gone.db"));  // opening never makes an empty database
        EXPECT_EQ(h.messages, std::vector<std::string>{"Error in Datbase Connecttion."});
        EXPECT_EQ(h.questions, std::vector<std::string>{"Create new connection "});
        // The answer arrives after DoConnectDB has returned, as a pending answer handed to the
        // host.
        h.pendingAnswer(answer);
        EXPECT_EQ(h.wizards, answer == 6 ? 1 : 0);
        EXPECT_EQ(h.messages.size(), 1u);
    }
    FakeHost arabic(dataFolder);
    TKRZAdoConnection c(arabic);
    // With RightToLeft set, the same error is shown in the other language.
    c.RightToLeft = true;
    c.DoConnectDB();
    EXPECT_EQ(arabic.messages.at(0), "خطأ فى الإتصال بقاعدة البيانات.");
    EXPECT_FALSE(InitAppDBType(dataFolder + "elsewhere/"));  // no readable data source: refused
}

// A database that cannot be opened only because the process has no descriptor left is busy,
// not broken: no error box, no question about a new connection; it opens once one is free.
TEST_F(ConnectionModule, OutOfDescriptorsIsBusyAndOffersNoNewConnection) {
    FakeHost h(dataFolder);
    ConfigureShop(h);

    // The saved limit is restored after the open, so the rest of the run keeps its descriptors.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> filled;
    rlimit low = saved;
    // The lower soft limit bounds how many descriptors the fill loop opens.
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Opens /dev/null until open fails, so the open inside DoConnectDB finds no descriptor free.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filled.push_back(fd);
    FakeHost full(dataFolder);
    TKRZAdoConnection c(full);
    const bool opened = c.DoConnectDB();
    // Descriptors are freed and the limit is restored before any assertion, so a failing check
    // cannot leave the process starved.
    for (int fd : filled) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_FALSE(opened);
    EXPECT_TRUE(c.Busy);
    EXPECT_TRUE(full.messages.empty());
    EXPECT_TRUE(full.questions.empty());
    EXPECT_EQ(full.wizards, 0);
    // With descriptors free again, the same controller connects and clears Busy.
    EXPECT_TRUE(c.DoConnectDB());
    EXPECT_FALSE(c.Busy);
    // These driver texts, for a full server or a process out of files, count as momentarily full;
    // other open errors do not.
    for (const char* text : {"FATAL:  sorry, too many clients already", "too many connections for role \"x\"",
                             "could not create socket: Too many open files"})
        EXPECT_TRUE(DataSourceMomentarilyFull(text)) << text;
    EXPECT_FALSE(DataSourceMomentarilyFull("database \"gone\" does not exist"));
    EXPECT_FALSE(DataSourceMomentarilyFull("unable to open database file"));  // with descriptors to spare
}

TEST(ServerConnectionParams, SplitsHostAndPortAndLeavesCredentialsToTheServerWhenAsked) {
    // Finds key k in the parameter list; "-" marks a key that is absent.
    auto value = [](const db::ConnectionParams& p, const std::string& k) {
        for (auto& [key, v] : p)
            if (key == k) return v;
        return std::string("-");
    };
    // A host with a colon splits into host and port. A bracketed address loses its brackets, and a
    // host without a port leaves port out.
    auto p = ServerConnectionParams("db.local:5433", "waiter", "pw", "Rest", false);
    EXPECT_EQ(value(p, "host"), "db.local");
    EXPECT_EQ(value(p, "port"), "5433");
    EXPECT_EQ(value(p, "dbname"), "Rest");
    EXPECT_EQ(value(p, "user"), "waiter");
    EXPECT_EQ(value(p, "password"), "pw");
    // With the last argument true, user and password are left out, so the server settles the
    // credentials.
    p = ServerConnectionParams("[::1]:6000", "u", "p", "D", true);
    EXPECT_EQ(value(p, "host"), "::1");
    EXPECT_EQ(value(p, "port"), "6000");
    EXPECT_EQ(value(p, "user"), "-");
    EXPECT_EQ(value(p, "password"), "-");
    EXPECT_EQ(value(ServerConnectionParams("SRV", "u", "p", "D", false), "port"), "-");
}

TEST(ConnectionSettings, ReadAndSaveDatabaseIniSectionsOfBothEngines) {
    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    std::string folder = dir.str() + "/";
    TMMConnectionSettings s(folder);
    s.DatabaseName = "Main";
    s.Description = "Main branch";
    s.EngineType = etSQLServer;
    s.ConnectionType = dbctClient;
    s.ServerName = "10.0.0.5:5433";
    s.SQLUsr = "cashier";
    // A password containing '=' and ';' is stored letter-coded in the ini and read back unchanged.
    s.SQlpasswrd = "p=w;";
    ASSERT_TRUE(s.SaveDBSettings());
    EXPECT_EQ(os::IniReadString(folder + "Database.ini", "Main", "password", ""), EncodeLetterText("p=w;"));
    TMMConnectionSettings r(folder);
    // The result is false both for this saved section and for the missing one below. The fields
    // tell them apart: filled here, empty for "Other".
    EXPECT_FALSE(r.ReadDBSettings("Main"));
    EXPECT_EQ(r.ServerName, "10.0.0.5:5433");
    EXPECT_EQ(r.SQlpasswrd, "p=w;");
    EXPECT_EQ(r.Description, "Main branch");
    EXPECT_EQ(r.ConnectionType, dbctClient);
    TMMConnectionSettings none(folder);
    EXPECT_FALSE(none.ReadDBSettings("Other"));
    EXPECT_TRUE(none.DatabaseName.empty());
    // A name containing ']' cannot be saved as a section.
    s.DatabaseName = "bad]name";
    EXPECT_FALSE(s.SaveDBSettings());
}

// ---- Server engine ----

class ServerDatabases : public ConnectionModule {
protected:
    void SetUp() override {
        // Skips the fixture before the base SetUp when no test cluster is configured.
        TORVANE_PG_OR_SKIP();
        ConnectionModule::SetUp();
        probe = std::make_unique<testsupport::PgTestDatabase>();  // for the cluster's address
        // ":port" is appended only when the cluster gives a port.
        server = probe->param("host") + (probe->param("port").empty() ? "" : ":" + probe->param("port"));
        user = probe->param("user");
        std::random_device rd;
        // The process id and a random number keep the name apart from concurrent runs; the name
        // also contains a space.
        name = "Torvane Test " + std::to_string(::getpid()) + "-" + std::to_string(rd() % 100000);
    }
    void TearDown() override {
        // probe stays null when SetUp skipped, so there is no database to drop.
        if (!probe) return;
        FakeHost h(dataFolder);
        TKRZAdoConnection(h).DropSQLDB(name, false, server, user, "");
    }
    bool Exists(const std::string& db) {
        // Looks the name up in pg_database through the postgres database; exactly one row means it
        // exists.
        auto master = db::Connection::openPostgres(ServerConnectionParams(server, user, "", "postgres", false));
        return master->query("SELECT 1 FROM pg_database WHERE datname = ?", {db}).rows.size() == 1;
    }
    TMMConnectionSettings Admin(const std::string& userName) {
        TMMConnectionSettings a(dataFolder);
        // Asks the creation to add this group and administrator.
        a.InitUSerData = true;
        a.AdminGroupName = "Admins";
        a.AdminUserName = userName;
        a.AdminUserPass = "pw";
        return a;
    }
    std::unique_ptr<testsupport::PgTestDatabase> probe;
    std::string server, user, name;
};

// A server connection over the network notices a flow that went silent within about 30 s: its
// socket sends keepalive probes and carries a TCP user timeout.
TEST_F(ServerDatabases, AConnectionOverTheNetworkSeesASilentFlowGoneWithinHalfAMinute) {
    auto conn = db::Connection::openPostgres(ServerConnectionParams(server, user, "", "postgres", false));
    auto* pg = dynamic_cast<db::PgConnection*>(conn.get());
    ASSERT_TRUE(pg && pg->handle());
    const int fd = PQsocket(pg->handle());
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // A local socket carries no TCP options, so the checks apply only over the network.
    if (address.ss_family == AF_UNIX) GTEST_SKIP() << "the test server is reached through a local socket";
    auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        ::getsockopt(fd, level, name, &value, &length);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    // Worst-case silence before keepalive gives up: idle time plus interval times probe count, in
    // seconds.
    const int probed =
        option(IPPROTO_TCP, TCP_KEEPIDLE) + option(IPPROTO_TCP, TCP_KEEPINTVL) * option(IPPROTO_TCP, TCP_KEEPCNT);
    EXPECT_GT(probed, 0);
    EXPECT_LE(probed, 30);
    EXPECT_GT(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 0);
    // TCP_USER_TIMEOUT is in milliseconds, so 30000 is the same 30 s bound.
    EXPECT_LE(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 30000);
}

TEST_F(ServerDatabases, CreatesConnectsByTheDirectEntryAndDrops) {
    FakeHost h(dataFolder);
    TKRZAdoConnection c(h);
    auto admin = Admin("boss");
    ASSERT_TRUE(c.CreateNewSQLServerDatabase(name, "", "", false, server, user, "", admin))
        << (h.messages.empty() ? "" : h.messages[0]);

    // The direct Connection keys, with the login and password letter-coded. After the connect,
    // DataSource names the database and its Database.ini section carries engine 2.
    WriteIniValue("Connection", "Host", server);
    WriteIniValue("Connection", "Data source", name);
    WriteIniValue("Connection", "User name", EncodeLetterText(user));
    WriteIniValue("Connection", "Password", EncodeLetterText(""));
    ASSERT_TRUE(c.DoConnectDB()) << (h.messages.empty() ? "" : h.messages[0]);
    EXPECT_EQ(h.conn->engine(), db::Engine::Postgres);
    // The upper-case lookup finds the name stored in lower case, so the name column compares
    // without case.
    EXPECT_EQ(h.conn->queryValue("SELECT User_name FROM secUsers WHERE User_name = 'BOSS'").toString(), "boss");
    EXPECT_EQ(DBType, 2);
    EXPECT_EQ(ReadIniValue("Connection", "DataSource", ""), name);
    EXPECT_EQ(os::IniReadString(DatabaseIni(), name, "Engine", ""), "2");
    EXPECT_EQ(os::IniReadString(DatabaseIni(), name, "ConnectionType", ""), "2");
    EXPECT_EQ(os::IniReadString(DatabaseIni(), name, "Persist_Security_Info", ""), "0");
    EXPECT_EQ(os::IniReadString(DatabaseIni(), name, "ServerName", ""), EncodeLetterText(server));
    h.conn.reset();

    EXPECT_FALSE(c.CreateNewSQLServerDatabase(name, "", "", false, server, user, "", admin));  // exists already
    EXPECT_EQ(h.messages.back(), "A database of this name exists already.\r\nError While Creating Database.");
    EXPECT_TRUE(Exists(name));
    EXPECT_TRUE(c.DropSQLDB(name, false, server, user, ""));
    EXPECT_FALSE(Exists(name));
}

TEST_F(ServerDatabases, AHalfMadeDatabaseIsRemovedAndMissingRightsAreExplained) {
    FakeHost h(dataFolder);
    TKRZAdoConnection c(h);
    auto admin = Admin("admins");  // the same name as the group: refused by the unique name index
    EXPECT_FALSE(c.CreateNewSQLServerDatabase(name, "", "", false, server, user, "", admin));
    // The half-made database was dropped after the failure.
    EXPECT_FALSE(Exists(name));
    EXPECT_NE(h.messages.back().find("Error While Creating Database."), std::string::npos);

    std::string role = "torvane_nocreate_" + std::to_string(::getpid());
    auto master = db::Connection::openPostgres(ServerConnectionParams(server, user, "", "postgres", false));
    master->execute("DROP ROLE IF EXISTS " + role);
    // A login role that may not create databases.
    master->execute("CREATE ROLE " + role + " LOGIN NOCREATEDB");
    EXPECT_FALSE(c.CreateNewSQLServerDatabase(name, "", "", false, server, role, "", admin));
    EXPECT_EQ(h.messages.back().find("permission denied"), std::string::npos) << h.messages.back();  // the engine's
    EXPECT_NE(h.messages.back().find("This login may not carry out this action on the database server.\r\nThe "
                                     "database server gives this login no authority"),
              std::string::npos)
        << h.messages.back();
    master->execute("DROP ROLE " + role);

    // A 64-character name is refused with the name message.
    EXPECT_FALSE(c.CreateNewSQLServerDatabase(std::string(64, 'n'), "", "", false, server, user, "", admin));
    EXPECT_NE(h.messages.back().find("The database name cannot be used"), std::string::npos);

    // Attaching database files is refused with a fixed message.
    EXPECT_FALSE(c.AttachSQLServerDatabase(name, "a", "b", false, server, user, ""));
    EXPECT_EQ(h.messages.back(), "Attaching database files is not available.");
}

}  // namespace

namespace {

// The wizard is offered only when the configured server database is missing or refuses the
// login; a server that does not answer (down, restarting) makes the caller wait and retry,
// with no question and no wizard.
TEST_F(ServerDatabases, OnlyAMissingDatabaseOrARefusedLoginOffersANewConnection) {
    // Each case writes the direct entry. It then expects either a busy, unreachable result with no
    // dialogs, or one message and one question.
    struct Case {
        const char* what;
        std::string host, database, login;
        bool offered;
    } cases[] = {
        {"server down", "127.0.0.1:1", "postgres", user, false},
        {"missing database", server, name, user, true},
        {"unknown login", server, "postgres", "nobody_" + std::to_string(::getpid()), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // DataSource is cleared so that the direct Connection keys decide the target.
        WriteIniValue("Connection", "DataSource", "");
        WriteIniValue("Connection", "Host", k.host);
        WriteIniValue("Connection", "Data source", k.database);
        WriteIniValue("Connection", "User name", EncodeLetterText(k.login));
        WriteIniValue("Connection", "Password", EncodeLetterText(""));
        FakeHost h(dataFolder);
        TKRZAdoConnection c(h);
        EXPECT_FALSE(c.DoConnectDB());
        EXPECT_EQ(c.Busy, !k.offered);
        EXPECT_EQ(c.Unreachable, !k.offered);
        EXPECT_EQ(h.questions.size(), k.offered ? 1u : 0u);
        EXPECT_EQ(h.messages.size(), k.offered ? 1u : 0u);
        // No answer is given, so the wizard never starts, even when it is offered.
        EXPECT_EQ(h.wizards, 0);
        ASSERT_FALSE(h.log.empty());  // the driver's own text goes to the trace log only
    }
}

}  // namespace
