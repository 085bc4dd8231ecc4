// Our Hijri conversion against ICU's tabular Islamic calendar (the arithmetic calendar of 30
// year cycles counted from the Thursday epoch) over every day the system may meet.
#include <gtest/gtest.h>
#include <unicode/ucal.h>

#include <memory>

#include "complib/T11_Dates.h"
#include "platform/db/DateTime.h"

namespace {

TEST(Hijri, AgreesWithTheTabularIslamicCalendarOfIcu) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCalendar, decltype(&ucal_close)> icu(
        ucal_open(u"UTC", -1, "en@calendar=islamic-tbla", UCAL_DEFAULT, &status), &ucal_close);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    constexpr double kUnixEpoch = 25569;  // 1970-01-01 in the platform's day numbers
    const double first = db::DateTime::fromDate(1883, 1, 1)->days, last = db::DateTime::fromDate(2100, 12, 31)->days;
    for (double day = first; day <= last; day += 1) {
        const db::DateTimeParts g = db::DateTime{day}.parts();
        int hd, hm, hy;
        GregorianToHijri(g.day, g.month, g.year, hd, hm, hy);
        ucal_setMillis(icu.get(), (day - kUnixEpoch) * 86400000.0, &status);
        const int iy = ucal_get(icu.get(), UCAL_YEAR, &status), im = ucal_get(icu.get(), UCAL_MONTH, &status) + 1,
                  id = ucal_get(icu.get(), UCAL_DATE, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ASSERT_EQ(hy * 10000 + hm * 100 + hd, iy * 10000 + im * 100 + id) << g.year << "-" << g.month << "-" << g.day;
    }
}

}  // namespace
