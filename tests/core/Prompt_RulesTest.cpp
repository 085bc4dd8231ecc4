#include "core/Prompt_Rules.h"

#include <gtest/gtest.h>

namespace {

TEST(PromptRules, AnswerChecks) {
    struct Case {
        const char* text;
        bool allowEmpty, currency;
        int item;
    } cases[] = {
        {"", false, false, 1},  {"  ", false, true, 1}, {"", true, false, 0}, {"abc", false, false, 0},
        {"0", false, true, 2},  {"1", false, true, 0},  {"12.5", false, true, 0}, {"1000001", false, true, 2},
        {"x", false, true, 2},  // not a number reads as 0, below the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPromptAnswer(c.text, c.allowEmpty, c.currency, 1, 1000000, false).messageItem, c.item) << c.text;
}

TEST(PromptRules, MessagesCarryTheLimits) {
    EXPECT_EQ(CheckPromptAnswer("0", false, true, 1, 1000000, false).text,
              "Incorrect number. Please enter number between 1 and 1000000.");
    EXPECT_EQ(CheckPromptAnswer("0", false, true, 0.5, 99.25, true).text,
              "القيمة المدخلة غير صحيحة. من فضلك أدخل رقم بين 0.5 و 99.25.");
    EXPECT_EQ(CheckPromptAnswer("", false, true, 1, 2, false).text,
              "Please enter specified data or press [Cancel] button.");
}

}  // namespace
