/*
 * Bilingual weekday and month-name tables and the long date text. DateIntToLongText splits the
 * yyyymmdd integer and takes block 0 (English) or 1 (Arabic) of the Hijri or Gregorian month
 * table. It finds the weekday from the date's Gregorian equivalent, using SwitchCalendar for a
 * Hijri date.
 */
#include "complib/T11_DateNames.h"

#include "complib/T11_Dates.h"
#include "platform/web/Session.h"

const std::array<const char*, 14> DayNameTable = {
    "Sat.",  "Sun.",  "Mon.",    "Tue.",     "Wed.",     "Thu.",   "Fri.",
    "السبت", "الأحد", "الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة",
};

const std::array<const char*, 24> MonthNameTable = {
    "January",   "February", "March",    "April",    "May",    "June",   "July",   "August",
    "September", "October",  "November", "December", "يناير",  "فبراير", "مارس",   "أبريل",
    "مايو",      "يونيو",    "يوليو",    "أغسطس",    "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر",
};

const std::array<const char*, 24> HijriMonthNameTable = {
    "Muharram", "Safar",    "Rabei 1st", "Rabei 2nd", "Jumada 1st", "Jumada 2nd", "Rajab",    "Sha'ban",
    "Ramadan",  "Shawwal",  "Dul-Quida", "Dul-Hija",  "محرم",       "صفر",        "ربيع أول", "ربيع ثان",
    "جماد أول", "جماد ثان", "رجب",       "شعبان",     "رمضان",      "شوال",       "ذوالقعدة", "ذوالحجة",
};

// The language comes from the current session.
std::string DateIntToLongText(int date) { return DateIntToLongText(date, web::SessionRightToLeft()); }

std::string DateIntToLongText(int date, bool arabic) {
    int y, m, d;
    SplitDateInt(date, y, m, d);
    const int block = arabic ? 1 : 0;
    const bool hijri = IsHijriDateInt(date);
    const auto& months = hijri ? HijriMonthNameTable : MonthNameTable;
    // E.g. Arabic March gives index 12 + 2 = 14.
    std::string monthName = (m >= 1 && m <= 12) ? months[block * 12 + m - 1] : "";

    // An unrepresentable date gives no value and so an empty day name.
    const std::optional<db::DateTime> gregorian = IntToDateValue(hijri ? SwitchCalendar(date) : date);
    const int weekday = gregorian ? WeekdayFromSaturday(*gregorian) : -1;
    // Weekday 0 is Saturday, matching the table order.
    std::string dayName = weekday >= 0 ? DayNameTable[block * 7 + weekday] : "";
    // Arabic writes its own comma.
    return dayName + " " + std::to_string(d) + " " + monthName + (arabic ? "، " : ", ") + std::to_string(y);
}
