/*
 * Writes a money amount out in English or Arabic words. SplitGroups rounds the amount to two
 * decimals, keeps the absolute integer part and cuts it into four three-digit groups: units,
 * thousands, millions and billions. The per-group functions word one group each. The amount
 * functions join the groups, the English one from the highest group down and the Arabic one from
 * the units group up. The Arabic group function also hands back the group's last two digits, which
 * the joiner uses to pick the form of the scale noun; the units group takes the caller's
 * CurrencyNames.
 */
#include "complib/T11_AmountWords.h"

#include <cstdint>
#include <vector>

// Order matches CurrencyNames: singular, dual, plural, accusative.
const CurrencyNames kDefaultCurrencyNames = {"ريال", "ريالان", "ريالات", "ريالاً"};

namespace {

// Indexed directly by values 0 to 19; the empty entry 0 lets a zero digit vanish in JoinWords.
const char* const kEnglishUnits[20] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                                       "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                                       "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Indexed by the tens digit; entries 0 and 1 stay empty because 10 to 19 come from kEnglishUnits.
const char* const kEnglishTens[10] = {"",      "",      "Twenty",  "Thirty", "Fourty",
                                      "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
// Indexed by group index, so the units group (index 0) gets no scale word.
const char* const kEnglishScales[4] = {"", "Thousand", "Million", "Billion"};

// Only 0 to 9; the teens are built in ArabicGroupToWords from these and "عشر".
const char* const kArabicUnits[10] = {"", "واحد", "إثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"};
const char* const kArabicTens[10] = {"",      "عشرة", "عشرون", "ثلاثون", "أربعون",
                                     "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
const char* const kArabicHundreds[10] = {"",        "مائة",   "مائتان",  "ثلاثمائة", "أربعمائة",
                                         "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};
// Scale words by index 1..3: singular, dual, plural, accusative.
const char* const kArabicScales[4][4] = {
    {"", "", "", ""},
    {"ألف", "ألفان", "آلاف", "ألفاً"},
    {"مليون", "مليونان", "ملايين", "مليوناً"},
    {"مليار", "ملياران", "مليارات", "ملياراً"},
};
// Prefixed straight onto the following word, with no space after it.
const char* const kAnd = "و";

// Four groups of three digits hold at most 999,999,999,999, so 10^12 is the first amount refused.
constexpr std::int64_t kLimit = 1000000000000LL;  // 10^12

// The integer part of |amount| rounded to two decimals, split into the groups of units,
// thousands, millions and billions; false when it does not fit in twelve digits.
bool SplitGroups(db::Money amount, int groups[4]) {
    db::Money rounded = amount.rounded(2);
    // Integer division by the scale drops the decimals, truncating toward zero.
    std::int64_t whole = rounded.scaled() / db::Money::kScale;
    // A negative amount is worded by its absolute value.
    if (whole < 0) whole = -whole;
    if (whole >= kLimit) return false;
    for (int i = 0; i < 4; ++i) {
        // Lowest group first, e.g. 1,234,567 gives {567, 234, 1, 0}.
        groups[i] = static_cast<int>(whole % 1000);
        whole /= 1000;
    }
    return true;
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        // Empty words, from zero digits or skipped groups, leave no double spaces.
        if (w.empty()) continue;
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string EnglishGroupToWords(int group, int index) {
    // A zero group yields "", which the callers treat as an absent group.
    if (group <= 0 || group > 999 || index < 0 || index > 3) return "";
    // E.g. 215 gives h = 2, t = 1, u = 5.
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    std::vector<std::string> words;
    if (h > 0) {
        words.push_back(std::string(kEnglishUnits[h]) + (h > 1 ? " Hundreds" : " Hundred"));
        // "And" only when tens or units follow the hundreds.
        if (t != 0 || u != 0) words.push_back("And");
    }
    // With t == 0 the unit may be "" (u == 0); t == 1 picks the teen, e.g. 15 gives "Fifteen";
    // otherwise tens then unit, e.g. 72 gives "Seventy Two".
    if (t == 0) words.push_back(kEnglishUnits[u]);
    else if (t == 1) words.push_back(kEnglishUnits[10 + u]);
    else words.insert(words.end(), {kEnglishTens[t], kEnglishUnits[u]});
    // The scale takes "s" above one, so 215 at index 1 gives "Two Hundreds And Fifteen Thousands".
    if (index > 0) words.push_back(std::string(kEnglishScales[index]) + (group > 1 ? "s" : ""));
    return JoinWords(words);
}

std::string AmountToEnglishWords(db::Money amount) {
    int groups[4];
    if (!SplitGroups(amount, groups)) return "";
    std::vector<std::string> words;
    for (int i = 3; i >= 0; --i) {
        std::string w = EnglishGroupToWords(groups[i], i);
        // " And" joins a group only to a nonzero next-lower group. E.g. 2,000,500 gives "Two
        // Millions Five Hundreds", with no "And" across the empty thousands.
        if (!w.empty() && i > 0 && groups[i - 1] != 0) w += " And";
        words.push_back(w);
    }
    return JoinWords(words);
}

std::string ArabicGroupToWords(const CurrencyNames& names, int group, int index, int& lastTwo) {
    // Set before the early return, so a skipped group reports 0.
    lastTwo = 0;
    if (group <= 0 || group > 999 || index < 0 || index > 3) return "";
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    lastTwo = t * 10 + u;
    // Only the units group uses the currency forms; higher groups use their scale words, and their
    // accusative is added by AmountToArabicWords.
    const bool units = index == 0;
    const std::string singular = units ? names[0] : kArabicScales[index][0];
    const std::string dual = units ? names[1] : kArabicScales[index][1];
    const std::string plural = units ? names[2] : kArabicScales[index][2];
    const std::string accusative = units ? " " + names[3] : "";  // only the currency follows 11..99

    std::string text;
    // The cases go by the last two digits. 1 gives the noun followed by "واحد", with "ة" appended
    // when the currency noun contains it; a scale group gives just its noun. 2 gives the dual
    // alone, 3 to 9 the unit plus the plural, and 10 gives "عشرة" plus the plural. Whole tens take
    // the accusative. 11 to 19 use "أحد", "إثنا" or the unit plus " عشر", and 21 and up use unit,
    // "و", tens. A last-two of 0 leaves the text empty.
    if (t == 0 && u == 1)
        text = units ? names[0] + " " + kArabicUnits[1] + (Contains(names[0], "ة") ? "ة" : "") : singular;
    else if (t == 0 && u == 2) text = dual;
    else if (t == 0 && u >= 3) text = std::string(kArabicUnits[u]) + " " + plural;
    else if (u == 0 && t == 1) text = std::string(kArabicTens[1]) + " " + plural;
    else if (u == 0 && t >= 2) text = kArabicTens[t] + accusative;
    else if (lastTwo >= 11 && lastTwo <= 19)
        text = std::string(lastTwo == 11 ? "أحد" : lastTwo == 12 ? "إثنا" : kArabicUnits[u]) + " عشر" + accusative;
    else if (lastTwo >= 21) text = std::string(kArabicUnits[u]) + " " + kAnd + kArabicTens[t] + accusative;

    // Hundreds alone take the singular noun (300 units: "ثلاثمائة ريال"); otherwise they are
    // joined by "و", e.g. 325: "ثلاثمائة وخمسة وعشرون ريالاً".
    if (h != 0)
        text = text.empty() ? std::string(kArabicHundreds[h]) + " " + singular
                            : std::string(kArabicHundreds[h]) + " " + kAnd + text;
    return text;
}

std::string AmountToArabicWords(const CurrencyNames& names, db::Money amount) {
    int groups[4];
    if (!SplitGroups(amount, groups)) return "";
    std::string s[4];
    int last[4];
    // last[i] receives each group's last two digits for the joining rules below.
    for (int i = 0; i < 4; ++i) s[i] = ArabicGroupToWords(names, groups[i], i, last[i]);

    std::string p = s[0];
    // Stays true while every group seen so far is zero.
    bool allEmpty = s[0].empty();
    // Each higher group joins the text so far: with "ألفاً و" (or its scale's accusative)
    // after 11 and more, with "و" otherwise; alone it takes the currency noun.
    for (int i = 1; i <= 3; ++i) {
        if (!p.empty()) {
            // A group that is zero has last[i] == 0 and s[i] empty, so neither branch adds
            // anything for it.
            if (last[i] > 10) p = s[i] + " " + kArabicScales[i][3] + " " + kAnd + p;
            else if (!s[i].empty()) p = s[i] + " " + kAnd + p;
        } else {
            // When nothing lower exists, this group carries the currency, e.g. 25,000: "خمسة
            // وعشرون" + " ألف " + "ريالاً". For a zero group this still builds a leading-space
            // noun, which the next step removes.
            p = last[i] > 10 ? s[i] + " " + kArabicScales[i][0] + " " + names[3] : s[i] + " " + names[0];
        }
        allEmpty = allEmpty && s[i].empty();
        // Drops that noun-only text while all groups so far are zero. E.g. for 1,000,000 the
        // thousands step builds " ريال", which is cleared here, and the millions step then gives
        // "مليون ريال".
        if (allEmpty) p.clear();
    }
    return p;
}
