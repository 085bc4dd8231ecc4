#pragma once
// Amounts written out in words for the printed vouchers: only the integer part (of the
// amount rounded to two decimals) is spoken. A negative amount gives the words of its
// absolute value; amounts of 10^12 and more give an empty text, as does 0.
#include <array>
#include <string>

#include "platform/db/Money.h"

// The forms of the currency noun: [0] singular, [1] dual, [2] plural (after 3 to 10),
// [3] accusative singular (after 11 to 99).
using CurrencyNames = std::array<std::string, 4>;
extern const CurrencyNames kDefaultCurrencyNames;  // "ريال", "ريالان", "ريالات", "ريالاً"

// "Two Thousands And Five Hundreds" (no currency word).
std::string AmountToEnglishWords(db::Money amount);
// "خمسة وعشرون ألفاً وثلاثمائة ريال".
std::string AmountToArabicWords(const CurrencyNames& currencyNames, db::Money amount);

// One group of three digits (0..999) at scale Index (0 units, 1 thousands, 2 millions,
// 3 billions), the steps of the two functions above.
std::string EnglishGroupToWords(int group, int index);
// Also gives the group's last two digits as LastTwo.
std::string ArabicGroupToWords(const CurrencyNames& currencyNames, int group, int index, int& lastTwo);
