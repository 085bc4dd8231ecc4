/*
 * Tests the settings store. A fixed table, SettingRows, ties each Setting_id to a name, a default
 * and a field of TAppSetupDataRec. LoadSettingsFrom fills the record from the Settings table,
 * inserting a default for each missing row; general rows go under User_ID -1 and per-user rows
 * under the given user. SaveSettingsTo writes back only the rows the session changed. The
 * parameterised tests run on both database engines.
 */
#include "core/SettingsStore.h"

#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "platform/db/DbError.h"
#include "tests/core/SchemaFixture.h"

namespace {

class SettingsStore : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        InitLibraryPaths("/opt/torvane");  // the first call in the process fixes the paths
    }
    // Collects every line the store reports, so a test can check that nothing was logged.
    TTraceLog Log() {
        return [this](const std::string& line) { log.push_back(line); };
    }
    // The stored value of one row, or "missing".
    std::string Stored(int id, int user) {
        // Settings rows are always looked up with Dept_ID 0 here.
        auto rs = conn->query("SELECT Setting_value FROM Settings WHERE Setting_id = " + std::to_string(id) +
                              " AND User_ID = " + std::to_string(user) + " AND Dept_ID = 0");
        return rs.rows.empty() ? "missing" : rs.rows[0][0].toString();
    }
    // Takes a raw SQL condition, for example "User_ID = 7".
    int Count(const std::string& where) {
        return conn->queryValue("SELECT COUNT(*) FROM Settings WHERE " + where).toInt();
    }
    std::vector<std::string> log;
};

// The table must be sorted strictly by id, with no duplicates, and hold 80 rows. Its bracketed
// names and defaults are spot-checked.
TEST(SettingRows, CoverTheStoreIdsOnceEachInOrder) {
    auto& rows = SettingRows();
    std::set<int> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(ids.insert(rows[i].Setting_id).second) << rows[i].Setting_id;
        if (i) EXPECT_LT(rows[i - 1].Setting_id, rows[i].Setting_id);
    }
    EXPECT_EQ(rows.size(), 80u);
    EXPECT_EQ(FindSettingRow(179)->Setting_name, "AdviseFooter[1][1]");
    EXPECT_EQ(FindSettingRow(188)->Setting_name, "AdviseFooter[2][5]");
    EXPECT_EQ(FindSettingRow(276)->Setting_name, "SetupData.RecieptInfoOrd.Header1");
    EXPECT_EQ(FindSettingRow(176)->Setting_name, "Numbering[3]");
    EXPECT_EQ(FindSettingRow(118)->Setting_name, "CurrNames[4]");
    // This default is built from AppPath, which the program paths decide.
    EXPECT_EQ(SettingDefaultText(*FindSettingRow(145)), AppPath + "Graphics\\Background\\Back_01.jpg");
    EXPECT_EQ(SettingDefaultText(*FindSettingRow(263)), "0");  // the virtual printer "PDF"
}

// The stale values are replaced by defaults, and the defaults are stored under the right users.
TEST_P(SettingsStore, LoadOnAnEmptyTableInsertsDefaultsUnderTheRightUsers) {
    TAppSetupDataRec rec;
    rec.FirmInfo.FirmName = "stale";
    rec.Recalc_TimeOut = 99;
    LoadSettingsFrom(&Session(), rec, 7, 7, Log());
    EXPECT_EQ(rec.FirmInfo.FirmName, "إسم المنشأة");
    EXPECT_EQ(rec.Recalc_TimeOut, 5);
    EXPECT_EQ(rec.RecieptInfoinv.rWidth, 8);
    // General rows are stored under User_ID -1, and per-user rows under the user passed in, here
    // 7.
    EXPECT_EQ(Stored(100, -1), "إسم المنشأة");
    EXPECT_EQ(Stored(108, 7), "False");                                        // given user
    EXPECT_EQ(Stored(145, 7), AppPath + "Graphics\\Background\\Back_01.jpg");  // logged-in user
    EXPECT_EQ(Stored(136, 7), "-1");                                           // read from the user's row
    EXPECT_EQ(Stored(286, -1), "0");
    EXPECT_EQ(Stored(152, -1), "missing");  // written only, never read
    EXPECT_EQ(Count("Dept_ID <> 0"), 0);
    // A load inserts 69 rows, 21 of them for user 7; rows that are only ever saved are not
    // inserted.
    EXPECT_EQ(Count("User_ID = 7"), 21);
    EXPECT_EQ(Count("1 = 1"), 69);
    EXPECT_TRUE(log.empty());

    LoadSettingsFrom(&Session(), rec, 0, 0, Log());  // before login: per-user rows are general rows
    EXPECT_EQ(Stored(108, -1), "False");
    // With user 0, no rows are stored under User_ID 0.
    EXPECT_EQ(Count("User_ID = 0"), 0);
}

TEST_P(SettingsStore, StoredValuesWinEmptyOnesGiveTheDefaultAndBadOnesAreLogged) {
    // Sets up a valid name, an empty address, the bad integer "abc" for 114 under user 7, a VAT of
    // "15" and the lock set to "True".
    conn->execute(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES "
        "(100, 'n', 'Blue Fish', 0, -1), (101, 'n', '', 0, -1), (114, 'n', 'abc', 0, 7), "
        "(286, 'n', '15', 0, -1), (108, 'n', 'True', 0, 7)");
    TAppSetupDataRec rec;
    LoadSettingsFrom(&Session(), rec, 7, 7, Log());
    EXPECT_EQ(rec.FirmInfo.FirmName, "Blue Fish");
    EXPECT_EQ(rec.FirmInfo.Address, "العنوان");
    EXPECT_EQ(Stored(101, -1), "");  // an empty row is not rewritten
    EXPECT_EQ(rec.Recalc_TimeOut, 5);
    // Only the bad row is logged, and the line names its id.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("114"), std::string::npos);
    EXPECT_TRUE(rec.LockDesktop);  // rows after the bad one still load
    // The stored text "15" becomes a money value of 15.
    EXPECT_EQ(rec.Taxpercentage, db::Money::fromInt(15));
}

TEST_P(SettingsStore, EverySavedFieldComesBackFromItsOwnRow) {
    TAppSetupDataRec saved;
    int n = 0;
    for (auto& row : SettingRows()) {  // a distinct value per field
        ++n;
        std::visit(
            [&](auto* f) {
                using T = std::remove_pointer_t<decltype(f)>;
                // The apostrophe checks that quotes survive the write. A bool is flipped from its
                // default, and money becomes 123450+n scaled units; for example, n=3 gives 123453.
                if constexpr (std::is_same_v<T, std::string>) *f = "v" + std::to_string(n) + " it's";
                else if constexpr (std::is_same_v<T, int>) *f = 1000 + n;
                else if constexpr (std::is_same_v<T, bool>) *f = !*f;
                else *f = db::Money::fromScaled(123450 + n);
            },
            row.Field(saved));
    }
    // Saves under user 7, then loads into a fresh record so each value can only come from the
    // table.
    SaveSettingsTo(&Session(), saved, 7, 7, Log());
    TAppSetupDataRec loaded;
    LoadSettingsFrom(&Session(), loaded, 7, 7, Log());
    EXPECT_TRUE(log.empty()) << log.front();
    for (auto& row : SettingRows()) {
        SCOPED_TRACE(row.Setting_name);
        auto want = SettingValueText(row.Field(saved));
        // Ids 115 to 118 load as DefaultCurrencyNames whatever was saved. Rows that are never read
        // are checked in the table under User_ID -1.
        if (row.Setting_id >= 115 && row.Setting_id <= 118)
            EXPECT_EQ(SettingValueText(row.Field(loaded)), DefaultCurrencyNames[row.Setting_id - 115]);
        else if (row.ReadKey == TSettingKey::None) EXPECT_EQ(Stored(row.Setting_id, -1), want);
        else if (row.Setting_id == 136)  // saved to the general row, read from the user's row
            EXPECT_EQ(Stored(136, -1), want);
        else EXPECT_EQ(SettingValueText(row.Field(loaded)), want);
    }
    // The loaded record's default branch is -1.
    EXPECT_EQ(loaded.DefaultBranchID, -1);
    EXPECT_EQ(Stored(286, -1), loaded.Taxpercentage.toString());
    // The scaled VAT is not a multiple of 10000, so a fractional part must have survived the round
    // trip.
    EXPECT_NE(loaded.Taxpercentage.scaled() % 10000, 0);  // money keeps its decimals
}

// Two sessions loaded the settings; B saves a change, then A saves one of its own: A writes
// only what A changed, so B's row keeps B's value (a row both changed: the last save wins).
TEST_P(SettingsStore, ASaveWritesOnlyTheRowsThisSessionChanged) {
    using Edit = std::function<void(TAppSetupDataRec&)>;
    // One case: B's edit, A's edit, the row to reread, and its expected stored text.
    struct Case {
        const char* name;
        Edit byB, byA;
        int row;  // as A reads it again
        const char* stored;
    } cases[] = {
        {"A's lock keeps B's VAT", [](auto& s) { s.Taxpercentage = db::Money::fromInt(20); },
         [](auto& s) { s.LockDesktop = true; }, 286, "20"},
        {"A's lock is written", [](auto& s) { s.Taxpercentage = db::Money::fromInt(20); },
         [](auto& s) { s.LockDesktop = true; }, 108, "True"},
        {"A's receipt keeps B's firm", [](auto& s) { s.FirmInfo.FirmName = "Blue Fish"; },
         [](auto& s) { s.RecieptInfoinv.Header1 = "Welcome"; }, 100, "Blue Fish"},
        {"A's firm keeps B's receipt", [](auto& s) { s.RecieptInfoOrd.Footer2 = "Bye"; },
         [](auto& s) { s.FirmInfo.Phone = "555"; }, 280, "Bye"},
        {"both changed the VAT: the last save wins", [](auto& s) { s.Taxpercentage = db::Money::fromInt(20); },
         [](auto& s) { s.Taxpercentage = db::Money::fromInt(5); }, 286, "5"},
    };
    // Each case starts from an empty table; A loads as user 7 and B as user 8 before either one
    // saves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->execute("DELETE FROM Settings");
        TAppSetupDataRec a, b;
        LoadSettingsFrom(&Session(), a, 7, 7, Log());
        LoadSettingsFrom(&Session(), b, 8, 8, Log());
        c.byB(b);
        SaveSettingsTo(&Session(), b, 8, 8, Log());
        int rowsWritten = 0;
        // Counts the statements beginning with "INSERT INTO Settings" during A's save; exactly one
        // means that only A's changed row was written.
        Session().Connection()->setStatementRecorder(
            [&](const std::string& sql) { rowsWritten += sql.rfind("INSERT INTO Settings", 0) == 0; });
        c.byA(a);
        SaveSettingsTo(&Session(), a, 7, 7, Log());
        // Clears the recorder so later statements are not counted.
        Session().Connection()->setStatementRecorder({});
        EXPECT_EQ(rowsWritten, 1);
        TAppSetupDataRec reread;
        LoadSettingsFrom(&Session(), reread, 7, 7, Log());
        const TSettingRow& row = *FindSettingRow(c.row);
        TAppSetupDataRec want;
        // Parses the expected text into a field of the same type, so the comparison uses the
        // field's own text format.
        ASSERT_TRUE(SetSettingValueFromText(row.Field(want), c.stored));
        EXPECT_EQ(SettingValueText(row.Field(reread)), SettingValueText(row.Field(want)));
    }
    EXPECT_TRUE(log.empty());
}

TEST_P(SettingsStore, SaveFillsAnEmptyNameAndKeepsAnExistingOne) {
    conn->execute(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES "
        "(100, '', 'a', 0, -1), (101, 'Old name', 'b', 0, -1)");
    TAppSetupDataRec fresh;
    SaveSettingsTo(&Session(), fresh, 7, 7, Log());
    auto name = [&](int id) {
        return conn
            ->queryValue("SELECT Setting_name FROM Settings WHERE User_ID = -1 AND Setting_id = " + std::to_string(id))
            .toString();
    };
    EXPECT_EQ(name(100), "SetupData.FirmInfo.FirmName");
    EXPECT_EQ(name(101), "Old name");
    // The fresh record's default address overwrites the old value even though the name is kept.
    EXPECT_EQ(Stored(101, -1), "العنوان");
}

TEST_P(SettingsStore, TwoSessionsAddingTheSameMissingRowDoNoHarm) {
    // A second connection of its own, so the two tables act like separate sessions.
    Tx11AdoConnection other;
    other.Adopt(open());
    TSettingsTable first(&Session(), Log());  // both read the table while row 100 is missing
    TSettingsTable second(&other, Log());
    std::string a, b;
    first.ReadSettingRow(100, "SetupData.FirmInfo.FirmName", "x", a, 0, 0);
    second.ReadSettingRow(100, "SetupData.FirmInfo.FirmName", "x", b, 0, 0);
    EXPECT_EQ(a, "x");
    EXPECT_EQ(b, "x");
    EXPECT_TRUE(log.empty());
    // Both reads insert the missing default, yet only one row results and nothing is logged.
    EXPECT_EQ(Count("Setting_id = 100"), 1);
}

// A closed connection gives defaults; a save on it writes nothing and says so, as a lost
// connection does.
TEST_P(SettingsStore, AClosedConnectionGivesDefaultsAndWritesNothing) {
    // With no connection the load gives defaults, so AllowDues goes back to true.
    TAppSetupDataRec rec;
    rec.AllowDues = false;
    LoadSettingsFrom(nullptr, rec, 7, 7, Log());
    EXPECT_TRUE(rec.AllowDues);
    // A default-constructed connection that was never opened.
    Tx11AdoConnection closed;
    try {
        SaveSettingsTo(&closed, rec, 7, 7, Log());
        ADD_FAILURE() << "a save on a closed connection was taken as stored";
    } catch (const db::DbError& e) {
        // The failure is classed as a connection failure, the same as a lost connection.
        EXPECT_TRUE(db::IsConnectionFailure(e.sqlState())) << e.sqlState();
    }
    // A failed save leaves SettingsSeen empty and stores nothing.
    EXPECT_TRUE(rec.SettingsSeen.empty());
    EXPECT_EQ(Count("1 = 1"), 0);
    // After the failure, a load on the open session still works without logging.
    LoadSettingsFrom(&Session(), rec, 7, 7, Log());
    EXPECT_TRUE(log.empty());
}

// Runs every SettingsStore test on each engine.
TORVANE_BOTH_ENGINES(SettingsStore);

}  // namespace
