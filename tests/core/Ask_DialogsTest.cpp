/*
 * Drives the prompt dialogs and the calendar through a web test session with a fixed clock. Each
 * test opens a dialog inside Run, finds it as the topmost session window, then types and clicks as
 * a user would. The result callback gets the form and modal result only when OK passes its checks
 * or Cancel is pressed. A failed check leaves the form open with a message.
 */
#include "core/Ask_Dialogs.h"

#include <gtest/gtest.h>

#include "complib/T11_Dates.h"
#include "complib/T11_Globals.h"
#include "core/MainModule.h"
#include "core/UniFormCalendar.h"
#include "platform/os/Clock.h"
#include "platform/web/Buttons.h"
#include "platform/web/Harness.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "tests/core/Core_TestSession.h"

namespace {

// SetUp fixes the clock before the session starts, and TearDown ends the session before clearing
// the clock and the program folder.
class AskDialogsTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        os::SetTestClock({2024, 3, 5, 9, 7, 0, 0});  // a Tuesday
        h = StartSession([](TUniMainModule& m) { m.UserInfo.User_id = 1; });
    }
    void TearDown() override {
        h.reset();
        os::ClearTestClock();
        ProgramFolderTest::TearDown();
    }
    template <class T>
    T* Top() {
        // The last window in the session list is the one opened most recently; a window of another
        // type, or no window at all, gives nullptr.
        const auto& w = h->GetSession().Windows();
        return w.empty() ? nullptr : dynamic_cast<T*>(w.back());
    }
    std::unique_ptr<web::Harness> h;
    int result = 0;
    std::string answer;
};

TEST_F(AskDialogsTest, CurrencyPromptRefusesEmptyAndOutOfRange) {
    h->Run([&] {
        // The last three numbers are the starting value and the accepted range, 1 to 1000000.
        AskForCurrency(
            [&](web::Form& f, int r) {
                result = r;
                answer = static_cast<TUniFormAskFor&>(f).F1->Text();
            },
            "Amount", "Pay", 0, 1, 1000000);
    });
    auto* f = Top<TUniFormAskFor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->F1->Text(), "0");
    // The starting 0 fails the range check, so the message shows and the callback is not called.
    h->Click(*f->btnOk);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Incorrect number. Please enter number between 1 and 1000000."});
    EXPECT_EQ(result, 0);
    h->Type(*f->F1, "");
    // An empty field gets its own message rather than the range message.
    h->Click(*f->btnOk);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Please enter specified data or press [Cancel] button."});
    h->Type(*f->F1, "12.50");
    h->Click(*f->btnOk);
    EXPECT_EQ(result, web::mrOk);
    // The text is kept as typed, not reformatted.
    EXPECT_EQ(answer, "12.50");
}

TEST_F(AskDialogsTest, TextPromptMayAllowEmptyAndCancels) {
    // The true argument allows an empty answer.
    h->Run([&] { AskForText([&](web::Form&, int r) { result = r; }, "Note", "Text", true, "x"); });
    auto* f = Top<TUniFormAskFor>();
    ASSERT_NE(f, nullptr);
    h->Type(*f->F1, "");
    h->Click(*f->btnOk);
    EXPECT_TRUE(h->Messages().empty());
    EXPECT_EQ(result, web::mrOk);
    // The same prompt without empty answers allowed; Cancel returns mrCancel with no check.
    h->Run([&] { AskForText([&](web::Form&, int r) { result = r; }, "Note", "Text", false, "x"); });
    h->Click(*Top<TUniFormAskFor>()->btnCancel);
    EXPECT_EQ(result, web::mrCancel);
}

TEST_F(AskDialogsTest, RangeOpensOnTodayAndCancelledCalendarKeepsTheDate) {
    h->Run([&] { ShowAskForRange([&](web::Form&, int r) { result = r; }); });
    auto* f = Top<TAskForRangeF>();
    ASSERT_NE(f, nullptr);
    // Both ends start at today as a yyyymmdd integer, shown as dd/mm/yyyy.
    EXPECT_EQ(f->DateFrom, 20240305);
    EXPECT_EQ(f->xDateFrom->Text(), "05/03/2024");
    h->Click(*f->btnDateFrom);
    auto* cal = Top<TTUniFormCalendar>();
    ASSERT_NE(cal, nullptr);
    // Cancelling the calendar leaves the date as it was.
    h->Click(*cal->btnCancel);
    EXPECT_EQ(f->DateFrom, 20240305);
    h->Click(*f->BtnDateTo);
    cal = Top<TTUniFormCalendar>();
    h->Click(*cal->DayButton(3, 7));  // a Friday of March 2024: the 15th
    h->Click(*cal->btnOk);
    EXPECT_EQ(f->DateTo, 20240315);
    EXPECT_EQ(f->xDateTo->Text(), "15/03/2024");
    h->Click(*f->btnOk);
    EXPECT_EQ(result, web::mrOk);
}

TEST_F(AskDialogsTest, CalendarGridSteppingAndHijri) {
    h->Run([&] {
        ShowCalendar(
            [&](web::Form& f, int r) {
                result = r;
                answer = std::to_string(static_cast<TTUniFormCalendar&>(f).SelectedDate);
            },
            false);
    });
    auto* cal = Top<TTUniFormCalendar>();
    ASSERT_NE(cal, nullptr);
    // 1 March 2024 was a Friday: the first column ends with it.
    EXPECT_EQ(cal->DayButton(1, 7)->Caption().en, "1");
    // Columns run Saturday to Friday. 1 March sits in column 7, so column 6 of week 1 is empty and
    // disabled, and the 31st, a Sunday, falls in week 6, column 2.
    EXPECT_FALSE(cal->DayButton(1, 6)->Enabled());
    EXPECT_EQ(cal->DayButton(6, 2)->Caption().en, "31");
    EXPECT_FALSE(cal->DayButton(6, 3)->Enabled());
    EXPECT_EQ(cal->Box->Left(), cal->DayButton(2, 4)->Left() - 1);  // the 5th: Tuesday of week 2
    EXPECT_EQ(cal->Box->Top(), cal->DayButton(2, 4)->Top() - 1);

    h->Click(*cal->UniButton1);  // February 2024 starts on a Thursday
    // Stepping a month keeps the day, so the 5th of March becomes the 5th of February.
    EXPECT_EQ(cal->SelectedDate, 20240205);
    EXPECT_EQ(cal->DayButton(1, 6)->Caption().en, "1");
    // The toolbar shows the selected date as dd-mm-yyyy.
    EXPECT_EQ(cal->ToolBar->Caption().en, "05-02-2024");
    h->Click(*cal->UniButton2);
    EXPECT_EQ(cal->SelectedDate, 20240305);
    EXPECT_EQ(cal->DayButton(1, 7)->Caption().en, "1");

    // Item 1 of G switches to Hijri and converts the selected date; item 0 converts it back to the
    // same Gregorian date.
    h->Choose(*cal->G, 1);
    EXPECT_TRUE(cal->IsHijri);
    EXPECT_EQ(cal->SelectedDate, SwitchCalendar(20240305));
    EXPECT_TRUE(IsHijriDateInt(cal->SelectedDate));
    h->Choose(*cal->G, 0);
    EXPECT_EQ(cal->SelectedDate, 20240305);

    h->Type(*cal->edtYear, "2050");
    // 2050 is refused and the field goes back to the current year; 2049 is taken, and the month
    // and day are kept.
    EXPECT_EQ(cal->edtYear->Text(), "2024");
    h->Type(*cal->edtYear, "2049");
    EXPECT_EQ(cal->SelectedDate, 20490305);

    h->Type(*cal->edtDay, "31");
    // The 31st of February does not exist, so OK shows the message and leaves the form open.
    h->Type(*cal->edtMonth, "2");
    h->Click(*cal->btnOk);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Invalid date value."});
    EXPECT_EQ(result, 0);
    // An empty day fails the same check.
    h->Type(*cal->edtDay, "");
    h->Click(*cal->btnOk);
    EXPECT_EQ(h->Messages(), std::vector<std::string>{"Invalid date value."});
    h->Type(*cal->edtDay, "28");
    h->Click(*cal->btnOk);
    EXPECT_EQ(result, web::mrOk);
    EXPECT_EQ(answer, "20490228");
}

TEST_F(AskDialogsTest, EachCalendarIsAFreshForm) {
    // A null callback is accepted, and true opens the calendar in Hijri with G on item 1.
    h->Run([&] { ShowCalendar(nullptr, true); });
    auto* first = Top<TTUniFormCalendar>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsHijri);
    EXPECT_EQ(first->G->ItemIndex(), 1);
    h->Click(*first->btnCancel);
    // Cancel closes the form.
    EXPECT_EQ(Top<TTUniFormCalendar>(), nullptr);
    h->Run([&] { ShowCalendar(nullptr, false); });
    auto* second = Top<TTUniFormCalendar>();
    ASSERT_NE(second, nullptr);
    // The new form does not keep the Hijri setting of the closed one.
    EXPECT_FALSE(second->IsHijri);
}

}  // namespace
