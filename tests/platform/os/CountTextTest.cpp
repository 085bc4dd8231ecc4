// A count says its noun in the form the number takes: English singular for one only; Arabic
// forms for one, two, 3 to 10, 11 to 99, and the round hundreds, by the last two digits.
#include "platform/os/CountText.h"

#include <gtest/gtest.h>

namespace {

constexpr os::CountNouns kSeconds{"second", "seconds", "ثانية واحدة", "ثانيتين", "ثوانٍ", "ثانية", "ثانية"};
constexpr os::CountNouns kCharacters{"character", "characters", "حرف واحد", "حرفان", "أحرف", "حرفاً", "حرف"};

TEST(CountText, EachNumberTakesItsFormInBothLanguages) {
    struct Case {
        long long count;
        const os::CountNouns& nouns;
        const char* english;
        const char* arabic;
    } cases[] = {
        {1, kSeconds, "1 second", "ثانية واحدة"},
        {2, kSeconds, "2 seconds", "ثانيتين"},
        {3, kSeconds, "3 seconds", "3 ثوانٍ"},
        {10, kSeconds, "10 seconds", "10 ثوانٍ"},
        {11, kSeconds, "11 seconds", "11 ثانية"},
        {60, kSeconds, "60 seconds", "60 ثانية"},
        {0, kCharacters, "0 characters", "0 حرف"},
        {1, kCharacters, "1 character", "حرف واحد"},
        {2, kCharacters, "2 characters", "حرفان"},
        {7, kCharacters, "7 characters", "7 أحرف"},
        {99, kCharacters, "99 characters", "99 حرفاً"},
        {100, kCharacters, "100 characters", "100 حرف"},
        {102, kCharacters, "102 characters", "102 حرف"},
        {103, kCharacters, "103 characters", "103 أحرف"},
        {111, kCharacters, "111 characters", "111 حرفاً"},
        {1001, kCharacters, "1001 characters", "1001 حرف"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::CountText(c.count, c.nouns, false), c.english) << c.count;
        EXPECT_EQ(os::CountText(c.count, c.nouns, true), c.arabic) << c.count;
    }
}

}  // namespace
