/*
 * Exercises the user log window on both engines: it opens on one user's secLog rows, narrows them
 * by date, clears a date range, and prints. SetUp adds two users with four log rows, three of them
 * belonging to user 2, and opens the window for user 2. Shown reads the remarks straight out of
 * the window's dataset, and Search sets both dates before pressing Search. Dates are whole numbers
 * in year-month-day order, and a date of 0 leaves that end of the range open.
 */
#include "core/User_Log.h"

#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "core/Ask_Dialogs.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "tests/core/LookupFormFixture.h"

namespace {

class UserLogTest : public coretest::LookupFormTest {
protected:
    void SetUp() override {
        LookupFormTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (2, 1, 'waiter'), (3, 1, 'cook')");
        conn->execute(
            "INSERT INTO secLog (Log_date, Log_time, User_id, Sec_ID, OP_Remarks) VALUES "
            "(20240105, 900, 2, 1, 'opened bill 1'), (20240110, 1015, 2, 1, 'closed bill 1'), "
            "(20240120, 1830, 2, 1, 'opened bill 2'), (20240110, 1100, 3, 1, 'cook row')");
        // ShowUserLog runs inside the harness, so the window it creates can be found with
        // Window<TUserLog>.
        harness.Run([] { ShowUserLog(2); });
        f = harness.Window<TUserLog>();
        ASSERT_NE(f, nullptr);
    }
    // Called with no folder after each test, this undoes the program folder that the print test
    // points the library paths at.
    void TearDown() override { InitLibraryPaths(); }
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        // An inactive dataset gives an empty list instead of reading rows.
        for (int r = 0; f->DB.active() && r < f->DB.recordCount(); ++r)
            out.push_back(f->DB.valueAt(r, "OP_Remarks").toString());
        return out;
    }
    void Search(int from, int to) {
        harness.Run([&] {
            // true sets the From date and false sets the To date. Both are set before Search is
            // pressed.
            f->SetDate(true, from);
            f->SetDate(false, to);
        });
        harness.Click(*f->btnSearch);
    }
    int RowsOf(int user) { return Int("SELECT COUNT(*) FROM secLog WHERE User_id = " + std::to_string(user)); }
    TUserLog* f = nullptr;
};

using Texts = std::vector<std::string>;

TEST_P(UserLogTest, OpensOnTheUsersRowsAndFiltersByTheDatesSet) {
    // The rows come in date order. The cook's row on 20240110 is left out because only user 2's
    // rows are read.
    EXPECT_EQ(Shown(), (Texts{"opened bill 1", "closed bill 1", "opened bill 2"}));
    EXPECT_EQ(f->xUserName->Caption().en, "waiter");
    struct Case {
        int from, to;
        Texts rows;
    } cases[] = {{20240105, 20240110, {"opened bill 1", "closed bill 1"}},
                 {0, 20240110, {"opened bill 1", "closed bill 1"}},
                 {20240110, 0, {"closed bill 1", "opened bill 2"}},
                 {20240111, 20240119, {}}};
    // The range includes both ends: 20240105..20240110 keeps the rows of both days, while
    // 20240111..20240119 falls between rows and shows none.
    for (const auto& c : cases) {
        Search(c.from, c.to);
        EXPECT_EQ(Shown(), c.rows) << c.from << ".." << c.to;
    }
    // Backspace empties the From date; the next search no longer filters by it.
    Search(20240120, 20240131);
    EXPECT_EQ(f->xDateFrom->Text(), "20240120");
    harness.Key(*f->xDateFrom, "Backspace");
    EXPECT_EQ(f->xDateFrom->Text(), "");
    harness.Click(*f->btnSearch);
    EXPECT_EQ(Shown(), (Texts{"opened bill 1", "closed bill 1", "opened bill 2"}));
}

TEST_P(UserLogTest, ClearingDeletesOnlyTheUsersRowsInTheRange) {
    // Clear first asks for a date range in its own window.
    harness.Click(*f->btnClearLog);
    auto* range = harness.Window<TAskForRangeF>();
    ASSERT_NE(range, nullptr);
    range->DateFrom = 20240101;
    range->DateTo = 20240110;
    harness.Click(*range->btnOk);
    // 20240101..20240110 removes user 2's first two rows. User 3's row on 20240110 stays, since
    // only the window's user is cleared.
    EXPECT_EQ(RowsOf(2), 1);
    EXPECT_EQ(Text("SELECT OP_Remarks FROM secLog WHERE User_id = 2"), "opened bill 2");
    EXPECT_EQ(RowsOf(3), 1);
    EXPECT_EQ(Shown().size(), 3u);  // the list shows what it read until the next search
    harness.Click(*f->btnSearch);
    EXPECT_EQ(Shown(), (Texts{"opened bill 2"}));

    // With the last of the four rights withheld, Clear is refused with a message and the range
    // window never opens.
    SetRight(kUserLogKey, true, true, true, false);
    harness.Click(*f->btnClearLog);
    EXPECT_EQ(LastMessage(), "You do not have permission to do this task");
    EXPECT_EQ(harness.Window<TAskForRangeF>(), nullptr);
}

TEST_P(UserLogTest, PrintsWithTheTemplateOfTheSessionsLanguage) {
    // The file name depends only on the flag: false gives eUserLog.xml and true gives UserLog.xml,
    // both under ReportsPath.
    EXPECT_EQ(TUserLog::TemplateFile(false).substr(ReportsPath.size()), "eUserLog.xml");
    EXPECT_EQ(TUserLog::TemplateFile(true).substr(ReportsPath.size()), "UserLog.xml");
    testsupport::CopyProgramFiles(sessionData / "files");  // a program folder of the test's own
    InitLibraryPaths(sessionData.str());
    harness.Click(*f->btnPRint);
    std::string text = NewestPdfText();
    // 10/01/2024 is the stored date 20240110 printed day first, and 10:15 is the stored Log_time
    // 1015.
    for (const char* s : {"User Log", "waiter", "10/01/2024", "10:15", "closed bill 1", "opened bill 2"})
        EXPECT_NE(text.find(s), std::string::npos) << s << " in:\n" << text;
    // Switching the module to right-to-left makes the next print use the other template, whose
    // title differs.
    harness.Run([&] { module->SetRTL(true); });
    harness.Click(*f->btnPRint);
    EXPECT_NE(NewestPdfText().find("سجل مستخدم"), std::string::npos) << NewestPdfText();
    // The grid is enabled again after printing.
    EXPECT_TRUE(f->G->Enabled());
}

TEST_P(UserLogTest, NobodyLoggedInSeesNoLog) {
    harness.CloseBox(*f);
    // A User_id of 0 means nobody is logged in, and the window is then not opened.
    module->UserInfo.User_id = 0;
    harness.Run([] { ShowUserLog(2); });
    EXPECT_EQ(harness.Window<TUserLog>(), nullptr);
}

TORVANE_BOTH_ENGINES(UserLogTest);

}  // namespace
