/*
 * Checks the value prompt's answer and the calendar's three edits. The message to show is returned
 * in Arabic or English, taken from a two-item table, and the caller decides what to do with it.
 */
#include "core/Prompt_Rules.h"

#include "complib/T11_Dates.h"
#include "complib/T11_Text.h"
#include "platform/db/DateTime.h"
#include "platform/os/Text.h"

namespace {
struct MessageItem {
    const char* arabic;
    const char* english;
};
constexpr MessageItem kAskForMessages[] = {
    {"من فضلك أدخل البيانات المطلوبة أو إضغط مفتاح [إهمال].", "Please enter specified data or press [Cancel] button."},
    {"القيمة المدخلة غير صحيحة. من فضلك أدخل رقم بين @1 و @2.",
     "Incorrect number. Please enter number between @1 and @2."},
};
}  // namespace

std::string AskForMessage(int Item, bool Arabic) {
    // Items are numbered from 1; any other number gives the empty text.
    if (Item < 1 || Item > 2) return {};
    const MessageItem& m = kAskForMessages[Item - 1];
    return Arabic ? m.arabic : m.english;
}

PromptCheck CheckPromptAnswer(std::string_view Text, bool AllowEmpty, bool IsCurrency, double Min, double Max,
                              bool Arabic) {
    if (!AllowEmpty && IsBlank(Text)) return {1, AskForMessage(1, Arabic)};
    if (IsCurrency) {
        const double amount = StrToFloatZero(Text);
        // For example, Min 1, Max 10 and the answer "15" give item 2, with @1 and @2 replaced by
        // the formatted 1 and 10.
        if (amount < Min || amount > Max) {
            std::string text = AskForMessage(2, Arabic);
            text = StrReplace(text, "@1", FloatToText(Min), rfReplaceAll);
            text = StrReplace(text, "@2", FloatToText(Max), rfReplaceAll);
            return {2, text};
        }
    }
    // A default PromptCheck (item 0, empty text) means accepted. An answer that is not a currency
    // is checked only for blankness.
    return {};
}

bool ReadCalendarDate(std::string_view Day, std::string_view Month, std::string_view Year, bool Hijri, int& DateInt,
                      std::string& Message, bool Arabic) {
    long long d = 0, m = 0, y = 0;
    const bool numbers = os::ParseInteger(Day, d) && os::ParseInteger(Month, m) && os::ParseInteger(Year, y);
    // Years are held to 1..9999 and months to 1..12 before any date is built. The day's upper
    // bound is left to the calendar check below.
    bool valid = numbers && m >= 1 && m <= 12 && d >= 1 && y >= 1 && y <= 9999;
    if (valid) {
        const int date = MakeDateInt(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
        // For Hijri dates, the day must not pass the length of its month, which is read from day 1
        // of that month. For Gregorian dates, fromDate refuses days such as 31 February. DateInt
        // changes only on success.
        valid =
            Hijri
                ? IsHijriDateInt(date) && d <= DaysInMonthInt(MakeDateInt(static_cast<int>(y), static_cast<int>(m), 1))
                : db::DateTime::fromDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)).has_value();
        if (valid) DateInt = date;
    }
    if (!valid) Message = Arabic ? "قيمة التاريخ غير صحيحة." : "Invalid date value.";
    return valid;
}
