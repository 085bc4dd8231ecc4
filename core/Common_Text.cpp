/*
 * Session-free helpers for words, component names, GUID file names, Arabic-letter detection in
 * UTF-8, zero-padded numbers, rounding and netting debit against credit. They also turn integer
 * dates (yyyymmdd) and times (hhmm) into text and back. Splitting, padding and date arithmetic are
 * delegated to the T11 library routines.
 */
#include "core/Common_Text.h"

#include <cmath>
#include <limits>

#include "complib/T11_Dates.h"
#include "complib/T11_LetterCode.h"
#include "complib/T11_Text.h"
#include "platform/os/TempNames.h"

void FirstWord(std::string_view Text, std::string_view Delimiters, std::string& Word) {
    // ExtractWord consumes a mutable string, so it works on a copy and Text stays untouched.
    std::string copy(Text);
    Word = ExtractWord(copy, Delimiters);
}

void SafeComponentName(std::string_view Text, std::string& Name) {
    // For example, "Sales Report.1" becomes "____Sales_Report_1"; other characters pass unchanged.
    Name = "____";
    for (char c : Text) Name += (c == ' ' || c == '|' || c == '.') ? '_' : c;
}

std::string GuidFileName(std::string_view Suffix) { return os::NewGuidHex() + std::string(Suffix); }

std::string EncodeNibbles(std::string_view Text) { return EncodeLetterText(Text); }

bool HasArabicLetters(std::string_view Text) {
    // Walks UTF-8 by lead byte: an ASCII byte moves on by 1, and lead bytes from 0xF0, 0xE0 and
    // 0xC0 move on by 4, 3 and 2. A continuation or stray byte moves on by 1.
    for (size_t i = 0; i < Text.size();) {
        const unsigned char c = Text[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Only two-byte sequences are decoded, since every code point tested lies below 0x800. A
        // two-byte lead in the last byte of the text is skipped. For example, bytes D8 A7 give
        // (0x18 << 6) | 0x27 = 0x627, which is inside the first range.
        if (len == 2 && i + 1 < Text.size()) {
            const unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(Text[i + 1]) & 0x3F);
            if ((cp >= 0x621 && cp <= 0x63A) || (cp >= 0x640 && cp <= 0x64A) || cp == 0xD7) return true;
        }
        i += len;
    }
    return false;
}

std::string PadInt(int Width, long long Value) { return IntToStrZero(Width, Value); }

int SafeRound(double X) {
    if (!std::isfinite(X)) return 0;
    // Non-finite input gives 0 before rounding. For example, 2.5 becomes 2 and 3.5 becomes 4, and
    // a result beyond int's range also gives 0.
    const double r = std::nearbyint(X);  // the default rounding mode sends halves to even
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(r);
}

void SplitBalance(db::Money& Debit, db::Money& Credit, db::Money Debits, db::Money Credits) {
    // For example, Debits 100 and Credits 30 give Debit 70 and Credit 0; equal totals give 0 on
    // both sides.
    Debit = Debits > Credits ? Debits - Credits : db::Money();
    Credit = Credits > Debits ? Credits - Debits : db::Money();
}

std::string DateIntText(int Date, bool Arabic) {
    int y = 0, m = 0, d = 0;
    SplitDateInt(Date, y, m, d);
    return Arabic ? PadInt(4, y) + "-" + PadInt(2, m) + "-" + PadInt(2, d)
                  : PadInt(2, d) + "-" + PadInt(2, m) + "-" + PadInt(4, y);
}

std::string TimeIntText(int Time, bool AmPm) {
    int h = 0, n = 0;
    SplitTimeInt(Time, h, n);
    if (!AmPm) return std::to_string(h) + ":" + PadInt(2, n);
    // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM. For example, 1305 becomes "1:05 PM", and
    // without AmPm it becomes "13:05".
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return std::to_string(h12) + ":" + PadInt(2, n) + (h < 12 ? " AM" : " PM");
}

int DateTextToInt(std::string_view Text) {
    constexpr std::string_view kDelimiters = " -./:\\";
    std::string rest(Text);
    // The words are read day first, then month, then year, so "d-m-y" and "d/m/y" both work; a
    // missing word counts as 0.
    const int day = StrToIntZero(ExtractWord(rest, kDelimiters));
    const int month = StrToIntZero(ExtractWord(rest, kDelimiters));
    const int year = StrToIntZero(ExtractWord(rest, kDelimiters));
    return MakeDateInt(year, month, day);
}
