/*
 * Builds and drives the month calendar dialog. The constructor lays out three digit edits with
 * month and year step buttons, a Gregorian/Hijri radio group and a grid of day buttons, and wires
 * each control to a handler. The grid's columns are weeks and its rows are weekdays. The click
 * handlers change SelectedDate, and sometimes IsHijri, then call Refill, which rebuilds the edits,
 * the caption and the grid from that date. The edits check their values as they are typed and
 * commit only once a whole date reads. ShowCalendar makes a new form for each opening and fills it
 * before showing it modally, and OkClick leaves the chosen date in SelectedDate for the callback.
 */
#include "core/UniFormCalendar.h"

#include <string>

#include "complib/T11_Dates.h"
#include "complib/T11_Text.h"
#include "core/Common_Text.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/Prompt_Rules.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

// Grid geometry in pixels: each day button is a kCell square less a 2-pixel gap. The grid starts
// kGridLeft from the left, beside the weekday labels, and kGridTop down, below the edits.
constexpr int kCell = 34, kGridLeft = 78, kGridTop = 72;
// Ordered from Saturday to match the grid rows, where row 1 is weekday 1.
const web::BiText kWeekdays[7] = {{"Saturday", "السبت"},   {"Sunday", "الأحد"},       {"Monday", "الاثنين"},
                                  {"Tuesday", "الثلاثاء"}, {"Wednesday", "الأربعاء"}, {"Thursday", "الخميس"},
                                  {"Friday", "الجمعة"}};

web::Button* SmallButton(web::Control* parent, const char* name, const char* caption, int left, int top) {
    auto* b = new web::Button(parent, name);
    b->SetCaption(caption);
    b->SetBounds(left, top, 22, 13);
    return b;
}

web::Edit* DigitsEdit(web::Control* parent, const char* name, int left, int width, int maxLength) {
    auto* e = new web::Edit(parent, name);
    e->SetBounds(left, 36, width, 26);
    // Only digits can be typed; the edit handlers still check the ranges.
    e->SetCharFilter("0123456789");
    e->SetMaxLength(maxLength);
    return e;
}

}  // namespace

TTUniFormCalendar::TTUniFormCalendar() : web::Form("TUniFormCalendar") {
    SetCaption(web::BiText("Calendar", " التقويم"));
    // The height fits the seven weekday rows of the grid plus room for OK and Cancel below them.
    SetBounds(0, 0, 410, kGridTop + 7 * kCell + 50);
    SetFixed(true);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    ToolBar = new web::Panel(this, "ToolBar");
    ToolBar->SetAlign(web::Align::Top);
    ToolBar->SetHeight(28);
    edtDay = DigitsEdit(this, "edtDay", 10, 40, 2);
    edtMonth = DigitsEdit(this, "edtMonth", 54, 40, 2);
    // The down and up arrows are stacked beside the month edit (up at top 36, down at 49), and
    // likewise beside the year edit.
    UniButton1 = SmallButton(this, "UniButton1", "˅", 96, 49);
    UniButton2 = SmallButton(this, "UniButton2", "˄", 96, 36);
    edtYear = DigitsEdit(this, "edtYear", 122, 56, 4);
    UniButton3 = SmallButton(this, "UniButton3", "˅", 180, 49);
    UniButton4 = SmallButton(this, "UniButton4", "˄", 180, 36);
    G = new web::RadioGroup(this, "G");
    G->SetCaption(web::BiText(" Calendar type ", " نوع التقويم "));
    G->SetItems({web::BiText("Gregorian", "ميلادي"), web::BiText("Hijri", "هجري")});
    G->SetColumns(2);
    G->SetBounds(206, 28, 196, 40);
    Box = new web::Panel(this, "Box");
    // Refill uses Box as a frame one pixel larger on every side than the selected day's button.
    Box->SetColor("#f5b041");
    Box->SetBorder(false);
    for (int d = 1; d <= 7; ++d) {
        auto* l = LD[d - 1] = new web::Label(this, "LD" + std::to_string(d));
        l->SetCaption(kWeekdays[d - 1]);
        l->SetBounds(6, kGridTop + (d - 1) * kCell + 8, kGridLeft - 10, 20);
    }
    for (int w = 1; w <= 6; ++w)
        for (int d = 1; d <= 7; ++d) {
            // Buttons are stored week-major: week 2, weekday 3 gives index 7 + 2 = 9. DayButton
            // uses the same formula.
            const int index = (w - 1) * 7 + d - 1;
            auto* b = W[index] = new web::Button(this, "W" + std::to_string(w) + std::to_string(d));
            // Weeks run left to right as columns and weekdays top to bottom as rows, in line with
            // the LD labels down the left side.
            b->SetBounds(kGridLeft + (w - 1) * kCell, kGridTop + (d - 1) * kCell, kCell - 2, kCell - 2);
            // Each button captures its index by value, so a click knows its cell without looking
            // up the control.
            b->OnClick = [this, index](web::Control&) { DayClick(index); };
        }
    const int bottom = kGridTop + 7 * kCell + 8;
    btnOk = new web::Button(this, "btnOk");
    btnOk->SetCaption(web::BiText("OK", "موافق"));
    btnOk->SetHint("[Enter]");
    btnOk->SetDefault(true);
    btnOk->SetBounds(Width() - 204, bottom, 90, 30);
    btnCancel = new web::Button(this, "btnCancel");
    btnCancel->SetCaption(web::BiText("Cancel", "إلغاء"));
    btnCancel->SetHint("[Esc]");
    btnCancel->SetCancel(true);
    // Cancel closes with mrCancel on its own. OK sets no modal result, so OkClick can refuse a bad
    // date before closing.
    btnCancel->SetModalResult(web::mrCancel);
    btnCancel->SetBounds(Width() - 108, bottom, 90, 30);

    UniButton1->OnClick = [this](web::Control&) { Step(false, -1); };
    UniButton2->OnClick = [this](web::Control&) { Step(false, +1); };
    UniButton3->OnClick = [this](web::Control&) { Step(true, -1); };
    UniButton4->OnClick = [this](web::Control&) { Step(true, +1); };
    G->OnChange = [this](web::Control&) { TypeChange(); };
    edtDay->OnChange = [this](web::Control&) { DayEdited(); };
    edtMonth->OnChange = [this](web::Control&) { MonthEdited(); };
    edtYear->OnChange = [this](web::Control&) { YearEdited(); };
    btnOk->OnClick = [this](web::Control&) { OkClick(); };
    OnCreate = [this](web::Form&) { FormCreate(); };
}

void TTUniFormCalendar::FormCreate() {
    PrepareForm(*this);
    Refill();
}

web::Button* TTUniFormCalendar::DayButton(int Week, int Weekday) const {
    // A position outside weeks 1..6 or weekdays 1..7 gives nullptr, which Refill takes as no
    // selected cell and hides Box.
    if (Week < 1 || Week > 6 || Weekday < 1 || Weekday > 7) return nullptr;
    return W[(Week - 1) * 7 + Weekday - 1];
}

void TTUniFormCalendar::Refill() {
    // A zero date means unset and becomes today.
    if (SelectedDate == 0) SelectedDate = DateToInt(NowDateTime());
    SplitDateInt(SelectedDate, SelectedYear, SelectedMonth, SelectedDay);
    G->SetItemIndex(IsHijri ? 1 : 0);
    edtDay->SetText(std::to_string(SelectedDay));
    edtMonth->SetText(std::to_string(SelectedMonth));
    edtYear->SetText(std::to_string(SelectedYear));
    // The caption shows the whole date as text, laid out for the session's reading direction.
    ToolBar->SetCaption(DateIntText(SelectedDate, IsRightToLeft()));

    const int first = MakeDateInt(SelectedYear, SelectedMonth, 1);
    // A Hijri month starts on the weekday of its first day's Gregorian date.
    const int firstGregorian = IsHijri ? SwitchCalendar(first) : first;
    // Shifted by one to the 1-based weekday rows used by the grid and DayButton.
    const int firstWeekday = WeekdayFromSaturday(IntToDate(firstGregorian)) + 1;
    // The grid gives each cell its day number, or 0 for cells outside the month, and reports the
    // week and weekday of the selected day.
    const CalendarGrid grid = FillCalendarGrid(firstWeekday, DaysInMonthInt(first), SelectedDay);
    for (size_t i = 0; i < W.size(); ++i) {
        const int day = grid.cells[i].day;
        // Cells outside the month get an empty caption and are disabled.
        W[i]->SetCaption(day ? std::to_string(day) : std::string());
        W[i]->SetEnabled(day != 0);
    }
    if (web::Button* b = DayButton(grid.selectedWeek, grid.selectedWeekday)) {
        Box->SetBounds(b->Left() - 1, b->Top() - 1, b->Width() + 2, b->Height() + 2);
        Box->Show();
    } else {
        Box->Hide();
    }
}

void TTUniFormCalendar::DayClick(int Index) {
    // The day is read back from the caption Refill gave the button; an empty caption marks a cell
    // outside the month.
    const std::string& caption = W[Index]->Caption().en;
    if (caption.empty()) return;
    // Year and month stay the same and only the day changes, in whichever calendar is current.
    SelectedDate = MakeDateInt(SelectedYear, SelectedMonth, StrToIntZero(caption));
    Refill();
}

void TTUniFormCalendar::Step(bool Year, int By) {
    // A result of 0 means the step could not be made, and the date stays as it was.
    const int next = Year ? IncYearInt(SelectedDate, By) : IncMonthInt(SelectedDate, By);
    if (next == 0) return;
    // In Hijri mode, a stepped date not read as Hijri is converted, so SelectedDate stays in the
    // calendar IsHijri names.
    SelectedDate = IsHijri && !IsHijriDateInt(next) ? SwitchCalendar(next) : next;
    Refill();
}

void TTUniFormCalendar::TypeChange() {
    // Item 1 is Hijri, as the constructor set up the items.
    const bool hijri = G->ItemIndex() == 1;
    if (hijri == IsHijri) return;
    const int switched = SwitchCalendar(SelectedDate);
    // A date that cannot be converted keeps the calendar type, and the radio group is set back to
    // match IsHijri.
    if (switched == 0) {
        G->SetItemIndex(IsHijri ? 1 : 0);
        return;
    }
    SelectedDate = switched;
    // IsHijri changes only after the conversion succeeded, so SelectedDate and IsHijri stay in
    // step.
    IsHijri = hijri;
    Refill();
}

void TTUniFormCalendar::DayEdited() {
    const std::string& t = edtDay->Text();
    // Waits for the second digit, so a single digit can still be typed on.
    if (t.size() <= 1) return;
    const int day = StrToIntZero(t);
    // An out-of-range two-digit day becomes 1, and a valid one moves the focus to the month edit.
    // For example, "45" is replaced by "1" while "12" moves on.
    if (day < 1 || day > 31) edtDay->SetText("1");
    else edtMonth->SetFocus();
}

void TTUniFormCalendar::MonthEdited() {
    const std::string& t = edtMonth->Text();
    if (t.size() <= 1) return;
    const int month = StrToIntZero(t);
    // Unlike the day edit, an invalid month goes back to the month on display rather than to 1.
    if (month < 1 || month > 12) edtMonth->SetText(std::to_string(SelectedMonth));
    else edtYear->SetFocus();
}

void TTUniFormCalendar::YearEdited() {
    const std::string& t = edtYear->Text();
    // Only a four-digit year is checked; the edit holds at most four digits.
    if (t.size() <= 3) return;
    const int year = StrToIntZero(t);
    // A year the current calendar does not accept puts the displayed year back.
    if (!CalendarYearAccepted(year, IsHijri)) {
        edtYear->SetText(std::to_string(SelectedYear));
        return;
    }
    int date = 0;
    std::string message;
    // Only a whole valid date updates the view. Otherwise the message is dropped and the edits
    // keep what was typed.
    if (ReadCalendarDate(edtDay->Text(), edtMonth->Text(), t, IsHijri, date, message, IsRightToLeft())) {
        SelectedDate = date;
        Refill();
    }
}

void TTUniFormCalendar::OkClick() {
    int date = 0;
    std::string message;
    if (!ReadCalendarDate(edtDay->Text(), edtMonth->Text(), edtYear->Text(), IsHijri, date, message, IsRightToLeft()))
        MsgAndAbort(message, this);
    SelectedDate = date;
    SetModalResult(web::mrOk);
}

void PickCalendarDate(std::function<void(int Date)> Picked) {
    ShowCalendar(
        [Picked = std::move(Picked)](web::Form& sender, int result) {
            // The cast guards against a form of another type; a date of 0 or less is never passed
            // on.
            auto* cal = dynamic_cast<TTUniFormCalendar*>(&sender);
            if (result == web::mrOk && cal && cal->SelectedDate > 0) Picked(cal->SelectedDate);
        },
        false);
}

void ShowCalendar(web::ModalCallback Callback, bool Hijri) {
    auto& f = web::CurrentSession()->NewForm<TTUniFormCalendar>();
    f.IsHijri = Hijri;
    // Each opening builds a new form, so it always starts on today.
    f.SelectedDate = DateToInt(NowDateTime());
    // Converted only when today's number is not already read as Hijri.
    if (Hijri && !IsHijriDateInt(f.SelectedDate)) f.SelectedDate = SwitchCalendar(f.SelectedDate);
    // Filled before ShowModal, so the form opens showing the chosen month.
    f.Refill();
    f.ShowModal(std::move(Callback));
}
