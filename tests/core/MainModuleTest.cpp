/*
 * Checks the per-session main module: where its folders come from, how each client machine's
 * language choice is stored in the program ini and capped, the session's database helpers with
 * their history and trace logs, and the clock helpers. MainModuleTest starts harness sessions from
 * a chosen client address inside a program folder, with the test clock fixed at 9:07:30.
 * SessionDbTest runs once per engine, with a connection adopted into the module and a Units table
 * already created. Calls that need an event context, such as SaveLanguageAndRestart or DbExec, are
 * made inside h->Run.
 */
#include "core/MainModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "complib/T11_Globals.h"
#include "core/Common_Types.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/web/Harness.h"
#include "tests/core/Core_TestSession.h"
#include "tests/platform/db/EngineFixture.h"

namespace {

// Reads the whole file as text; a missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainModuleTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directories(dir / "files");
        // A fixed clock makes the date and time fields written to the history log predictable:
        // 20240305 and 907.
        os::SetTestClock({2024, 3, 5, 9, 7, 30, 0});
    }
    void TearDown() override {
        os::ClearTestClock();
        ProgramFolderTest::TearDown();
    }
    // Each call starts a new session, so settings read at start, such as the data folder or
    // language, are picked up again.
    std::unique_ptr<web::Harness> StartSession(const std::string& address) {
        web::HarnessOptions o;
        o.clientAddress = address;
        return ProgramFolderTest::StartSession({}, o);
    }
};

TEST_F(MainModuleTest, DataFolderComesFromDatabasePathIni) {
    auto h = StartSession("127.0.0.1");
    // With no DatabasePath.ini the data folder is the files folder under the program folder.
    EXPECT_EQ(Module(*h).DataFolder, dir.str() + "/files/");
    EXPECT_EQ(Module(*h).AppFolder, dir.str() + "/");
    // The relative, backslashed path is resolved against the program folder, so the next session's
    // data folder becomes the store folder beside files.
    os::IniWriteString((dir / "files" / "DatabasePath.ini").string(), "path", "current", ".\\store");
    auto h2 = StartSession("127.0.0.1");
    EXPECT_EQ(Module(*h2).DataFolder, dir.str() + "/store/");
}

TEST_F(MainModuleTest, LanguageIsKeptPerClientAddress) {
    // The key is RTL_ plus the client address plus _0_0_0, and a value of 1 marks that machine as
    // right to left.
    os::IniWriteString(AppIniFile, "Lang", "RTL_10.0.0.5_0_0_0", "1");
    auto arabic = StartSession("10.0.0.5");
    // A second session from the same address reads the same key, so it is right to left as well.
    auto sameMachine = StartSession("10.0.0.5");
    auto other = StartSession("10.0.0.6");
    EXPECT_TRUE(Module(*arabic).RTL());
    EXPECT_TRUE(Module(*sameMachine).RTL());
    EXPECT_FALSE(Module(*other).RTL());
    EXPECT_EQ(Module(*other).ClientIP, "10.0.0.6");
    // A right-to-left session reports language index 1 and PickLang returns its first argument;
    // other sessions get the second.
    EXPECT_EQ(Module(*arabic).LanguageIndex(), 1);
    EXPECT_EQ(Module(*arabic).PickLang("عربي", "English"), "عربي");
    EXPECT_EQ(Module(*other).PickLang("عربي", "English"), "English");
}

TEST_F(MainModuleTest, ChoosingArabicIsRememberedAndRestartsTheSession) {
    auto h = StartSession("10.0.0.6");
    // The save needs the event context, so it runs inside h->Run.
    h->Run([&] { Module(*h).SaveLanguageAndRestart(true); });
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", "RTL_10.0.0.6_0_0_0", ""), "1");
    // The choice takes effect through a restart, which the next session from the same address
    // shows.
    EXPECT_TRUE(h->GetSession().RestartRequested());
    auto next = StartSession("10.0.0.6");
    EXPECT_TRUE(Module(*next).RTL());
    // Choosing English writes 0 under the same key rather than removing it.
    next->Run([&] { Module(*next).SaveLanguageAndRestart(false); });
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", "RTL_10.0.0.6_0_0_0", ""), "0");
}

// Anyone who can open the page may press the language button: the program ini keeps the choices
// of the machines that chose last, each by its key as before (an IPv6 machine by its /64), and
// the owner's other settings.
TEST_F(MainModuleTest, TheProgramIniKeepsTheLanguagesOfTheMachinesThatChoseLast) {
    constexpr size_t kMost = TUniMainModule::kMostLanguageAddresses;
    os::IniWriteString(AppIniFile, "Port", "HTTP", "8095");
    os::IniWriteString(AppIniFile, "Lang", "RTL_10.9.9.9_0_0_0", "1");  // chosen long ago
    // The third part is i/250 and the fourth i%250, so all 1500 indices give distinct addresses;
    // index 700, for example, gives parts 2 and 200.
    auto address = [](int i) { return "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250); };
    auto press = [&](const std::string& from, bool arabic) {
        auto h = StartSession(from);
        h->Run([&] { Module(*h).SaveLanguageAndRestart(arabic); });
    };
    auto key = [](const std::string& from) { return "RTL_" + from + "_0_0_0"; };
    const auto sizeBefore = std::filesystem::file_size(AppIniFile);
    for (int i = 0; i < 1500; ++i) {
        // A machine that chooses again is the newest: it stays while a thousand others choose after it.
        if (i == 700) press(address(300), false);
        press(address(i), true);
    }
    // Counting newline characters measures how large the ini has grown.
    const std::string text = ReadFile(AppIniFile);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // The few lines beyond kMost leave room for section headers and the Port setting.
    EXPECT_LE(size_t(lines), kMost + 5) << "1500 machines grew it from " << sizeBefore << " to " << text.size()
                                        << " bytes";
    EXPECT_EQ(os::IniReadKeys(AppIniFile, "Lang").size(), kMost);
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", key(address(1499)), ""), "1");
    // With a limit of 1000, the newest distinct keys are indices 1499 down to 700, then the
    // re-pressed 300, then 699 down to 501, so 501 stays and 500 is dropped.
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", key(address(501)), ""), "1");
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", key(address(300)), ""), "0");
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", key(address(500)), "none"), "none");
    // The old entry, written before any press, is the oldest and is dropped.
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", key("10.9.9.9"), "none"), "none");
    EXPECT_EQ(os::IniReadString(AppIniFile, "Port", "HTTP", ""), "8095");
    // The addresses of one IPv6 /64 are one machine.
    press("2001:db8:1:2::1", true);
    // The key holds the /64 prefix, not the full address.
    EXPECT_EQ(os::IniReadString(AppIniFile, "Lang", key("2001:db8:1:2::/64"), ""), "1");
    EXPECT_TRUE(Module(*StartSession("2001:db8:1:2:ffff::9")).RTL());
    EXPECT_FALSE(Module(*StartSession("2001:db8:1:3::1")).RTL());
}

// The session's database operations on both engines.
class SessionDbTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // When the engine is not available the test is skipped, and none of the setup below runs.
        if (IsSkipped()) return;
        InitLibraryPaths(dir.str());
        std::filesystem::create_directories(dir / "files");
        os::SetTestClock({2024, 3, 5, 9, 7, 30, 0});
        h = coretest::StartCoreSession();
        // The module is the session's state object, kept in m for direct calls outside h->Run.
        m = h->GetSession().State<TUniMainModule>();
        m->Conn.Adopt(open());
        ASSERT_TRUE(m->Conn.Exec("Create Table Units (Unit_id Integer, Name Varchar(20))"));
    }
    void TearDown() override {
        // The session is destroyed before the clock and library paths are reset, so it ends under
        // the same settings it started with.
        h.reset();
        os::ClearTestClock();
        InitLibraryPaths();
    }
    std::string History() { return ReadFile(m->DataFolder + "TorvaneH.LOG"); }
    std::string Trace() { return ReadFile(m->DataFolder + "Torvane.LOG"); }
    testsupport::TempDir dir;
    std::unique_ptr<web::Harness> h;
    TUniMainModule* m = nullptr;
};
TORVANE_BOTH_ENGINES(SessionDbTest);

TEST_P(SessionDbTest, ExecWritesExactHistoryAndTraceLines) {
    const std::string ok = "Insert Into Units (Unit_id, Name) Values (1, 'A')";
    EXPECT_TRUE(m->SessionExec(4, ok));
    // Each history line holds the first argument, the date, the time as hours*100+minutes with the
    // seconds dropped, the outcome and the statement.
    EXPECT_EQ(History(), "4:20240305:907| Exec:Success| " + ok + "\n");

    EXPECT_TRUE(m->SessionExec(0, "Create Table CURRENTUNITSINFO (x Integer)"));
    // A statement on CURRENTUNITSINFO writes no history line.
    EXPECT_EQ(History(), "4:20240305:907| Exec:Success| " + ok + "\n");  // floor-plan state left out

    const std::string bad = "Update NoSuchTable Set x=1";
    EXPECT_FALSE(m->SessionExec(0, bad));
    // Failed statements also go to the history, marked Fail.
    EXPECT_NE(History().find("0:20240305:907| Exec:Fail| " + bad + "\n"), std::string::npos);
    EXPECT_FALSE(m->LastError.empty());
    // The trace line is Exec:, then the error text, then the statement.
    EXPECT_EQ(Trace(), "Exec:" + m->LastError + bad + "\n");
    // DbExec inside an event goes through the same path and writes a history line with 0 in the
    // first field.
    h->Run([&] { EXPECT_TRUE(DbExec("Delete From Units Where Unit_id=9")); });
    EXPECT_NE(History().find("0:20240305:907| Exec:Success| Delete From Units"), std::string::npos);
}

TEST_P(SessionDbTest, AFailedHistoryWriteDoesNotFailTheStatement) {
    // A folder with the log's name makes writing the history file fail.
    std::filesystem::create_directories(m->DataFolder + "TorvaneH.LOG");  // a folder in the file's place
    const std::string sql = "Insert Into Units (Unit_id, Name) Values (2, 'B')";
    EXPECT_TRUE(m->SessionExec(0, sql));
    // The statement still took effect, as the row count shows.
    EXPECT_EQ(m->SessionDCount("Units", "Unit_id=2"), 1);
    // The lost history line is a failure of its own: kept in LastError and traced.
    EXPECT_FALSE(m->LastError.empty());
    EXPECT_EQ(Trace(), "Exec:" + m->LastError + sql + "\n");
}

TEST_P(SessionDbTest, OneValueOperationsAndTheirFailures) {
    ASSERT_TRUE(m->SessionExec(0, "Insert Into Units (Unit_id, Name) Values (7, 'Seven')"));
    EXPECT_EQ(m->SessionDLookup("Units", "Name", "Unit_id=7"), "Seven");
    // DMax returns its value as text.
    EXPECT_EQ(m->SessionDMax("Units", "Unit_id", ""), "7");
    // GetNextID is the current maximum plus one, here 7 + 1 = 8.
    EXPECT_EQ(m->SessionGetNextID("Units", "Unit_id", ""), 8);
    EXPECT_EQ(m->SessionDSum("Units", "Unit_id", ""), db::Money::fromInt(7));
    // A lookup with no matching row returns "0", not an empty string.
    EXPECT_EQ(m->SessionDLookup("Units", "Name", "Unit_id=99"), "0");

    EXPECT_EQ(m->SessionGetNextID("NoSuchTable", "Id", ""), 0);
    EXPECT_FALSE(m->LastError.empty());
    // rfind with position 0 tests that the trace begins with the operation name.
    EXPECT_EQ(Trace().rfind("Get_Next_ID:", 0), 0u) << Trace();

    m->Conn.Close();
    // With the connection closed, lookups return an empty string, counts 0 and Exec false.
    EXPECT_EQ(m->SessionDLookup("Units", "Name", "Unit_id=7"), "");
    EXPECT_EQ(m->SessionDCount("Units", ""), 0);
    EXPECT_FALSE(m->SessionExec(0, "Delete From Units"));
}

TEST_F(MainModuleTest, NowAsIntsAndNoSessionOutsideEvents) {
    auto h = StartSession("127.0.0.1");
    int date = 0, time = 0;
    Module(*h).NowAsInts(date, time);
    EXPECT_EQ(date, 20240305);
    EXPECT_EQ(time, 907);
    // Outside an event there is no current module; inside h->Run it is the session's own.
    EXPECT_EQ(GetMainModule(), nullptr);
    TUniMainModule* seen = nullptr;
    h->Run([&] { seen = GetMainModule(); });
    EXPECT_EQ(seen, &Module(*h));
}

}  // namespace
