#pragma once
// A count with the noun it counts, as a sentence says it: "1 second", "5 seconds". Arabic has
// more forms: the noun alone for one and for two (with "واحد" for one), a plural after 3 to 10,
// a singular in the accusative after 11 to 99, and the plain singular after a round hundred or
// thousand (100, 101, 102, 200 ...); numbers above 100 go by their last two digits.
#include <string>

namespace os {

// The Arabic forms are given in the case the sentence needs ("يرجى الانتظار ثانيتين", but
// "المسجلون الآن: مستخدمان").
struct CountNouns {
    const char* one;      // "second"
    const char* many;     // "seconds"
    const char* arOne;    // the whole phrase for one: "ثانية واحدة"
    const char* arTwo;    // the whole phrase for two: "ثانيتين"
    const char* arFew;    // after 3 to 10: "ثوانٍ"
    const char* arMany;   // after 11 to 99: "ثانية"
    const char* arOther;  // after 0, 100, 101, 102, 200 ...: "ثانية"
};

std::string CountText(long long count, const CountNouns& nouns, bool arabic);

}  // namespace os
