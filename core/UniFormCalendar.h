#pragma once
// The month calendar dialog (Gregorian or Hijri): a grid of day buttons, month and year
// steppers, the calendar type and the date typed into three edits. A fresh form is made for
// every opening and freed when it closes.
#include <array>
#include <functional>

#include "core/Calendar_Grid.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class Edit;
class Label;
class Panel;
class RadioGroup;
}  // namespace web

class TTUniFormCalendar : public web::Form {
public:
    TTUniFormCalendar();

    std::array<web::Button*, 42> W{};  // W[(week - 1) * 7 + weekday - 1] is "W" + week + weekday
    std::array<web::Label*, 7> LD{};
    web::Panel* Box;
    web::RadioGroup* G;
    web::Edit* edtDay;
    web::Edit* edtMonth;
    web::Edit* edtYear;
    web::Button* UniButton1;  // month down
    web::Button* UniButton2;  // month up
    web::Button* UniButton3;  // year down
    web::Button* UniButton4;  // year up
    web::Panel* ToolBar;
    web::Button* btnOk;
    web::Button* btnCancel;

    int SelectedDate = 0;  // yyyymmdd, Gregorian or Hijri by IsHijri
    bool IsHijri = false;
    int SelectedYear = 0, SelectedMonth = 0, SelectedDay = 0;

    // Fills the edits, the caption and the day grid from SelectedDate (today when 0).
    void Refill();
    // The button of a grid position, or nullptr.
    web::Button* DayButton(int Week, int Weekday) const;

private:
    void FormCreate();
    void DayClick(int Index);
    void Step(bool Year, int By);
    void TypeChange();
    void DayEdited();
    void MonthEdited();
    void YearEdited();
    void OkClick();
};

// Opens a new calendar on today (converted to Hijri when asked); the callback reads
// SelectedDate on result 1.
void ShowCalendar(web::ModalCallback Callback, bool Hijri);
// Opens a new Gregorian calendar; Picked gets the chosen date when the user answers OK.
void PickCalendarDate(std::function<void(int Date)> Picked);
