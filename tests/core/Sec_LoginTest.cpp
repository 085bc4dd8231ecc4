/*
 * Exercises login checks on both engines against users and rights that UserSecurityTest stores.
 * Each test drives one TLoginCheck, and the info and rights it fills, through a sequence of
 * attempts. The tests check each attempt's result, the remaining tries, exhaustion and reset, and
 * the user and rights loaded by a successful login.
 */
#include "core/Sec_Login.h"

#include <gtest/gtest.h>

#include "core/Screen_Registry.h"
#include "tests/core/UserSecurityFixture.h"

namespace {

class SecLoginTest : public schematest::UserSecurityTest {
protected:
    TLoginResult Try(const std::string& name, const std::string& password) {
        // Every call shares check, info and rights, so remaining tries and loaded data carry from
        // one attempt to the next within a test.
        return check.Try(*sec, name, password, info, rights);
    }
    TLoginCheck check;
    TzSecUserInfo info;
    TzSecUsersFormPreviligesArray rights;
};

TEST_P(SecLoginTest, AttemptsSqlWordsAndTheLoadedUser) {
    struct Case {
        const char* name;
        const char* password;
        TLoginResult result;
        int remaining;
    } cases[] = {
        {"Sara", "wrong", TLoginResult::Refused, 2},  {"Trend", "x", TLoginResult::Ignored, 2},  // "end" inside a word
        {"Sara", "p@ss", TLoginResult::Ignored, 2},                                              // "@" in the password
        {"O''Neil", "", TLoginResult::Refused, 1},  // two apostrophes: a wrong login like any other
        {"Sara", "it''s", TLoginResult::Refused, 0},  {"sara", "UPDATE", TLoginResult::Ignored, 0},
        {"Cashiers", "", TLoginResult::Refused, -1},  // a group
        {"Sara", "Pa55", TLoginResult::LoggedIn, -1},
    };
    // Ignored attempts leave Remaining unchanged and refused ones lower it by one. It goes from 2
    // down to -1, yet the final right password still logs in.
    for (const auto& c : cases) {
        EXPECT_EQ(Try(c.name, c.password), c.result) << c.name << " / " << c.password;
        EXPECT_EQ(check.Remaining, c.remaining) << c.name;
    }
    // info holds the one successful login in the cases, Sara's.
    EXPECT_EQ(info.User_id, 3);
    EXPECT_EQ(info.Parent_ID, 1);
    EXPECT_TRUE(info.secUser.CanEditPerm);
    // The rights loaded are the rights stored.
    ASSERT_EQ(rights.size(), 2u);
    EXPECT_EQ(rights[1].ScreenKey, "Bills_List");
    EXPECT_TRUE(rights[1].CanOperate && !rights[1].CanAdd && rights[1].CanEdit && rights[1].CanDel);
    EXPECT_FALSE(CheckPermission(rights, "Cash_Book", "Add"));
}

TEST_P(SecLoginTest, ThreeRefusalsUseTheDialogUpAndKeepTheUser) {
    // Clearing User_id first shows that refused attempts never write into info.
    info.User_id = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Try("admin", "nope"), TLoginResult::Refused);
    EXPECT_TRUE(check.Exhausted());
    EXPECT_EQ(info.User_id, 0);
    // After Reset, two more refusals still leave a try, and that third try logs in.
    check.Reset();
    EXPECT_EQ(Try("admin", "nope"), TLoginResult::Refused);
    EXPECT_EQ(Try("admin", "nope"), TLoginResult::Refused);
    EXPECT_EQ(Try("O'Neil", ""), TLoginResult::LoggedIn);  // one apostrophe is fine
    EXPECT_EQ(info.User_name, "O'Neil");
}

TEST_P(SecLoginTest, AUserWithoutStoredRightsMayDoEverything) {
    // Registers the system screens so that a user without stored rights receives one full right
    // per registered screen.
    RegisterSystemScreens();
    ASSERT_EQ(Try("admin", "admin"), TLoginResult::LoggedIn);
    EXPECT_EQ(rights.size(), ScreenRegistry().Entries().size());
    for (const auto& r : rights) EXPECT_TRUE(r.CanOperate && r.CanAdd && r.CanEdit && r.CanDel) << r.ScreenKey;
}

TORVANE_BOTH_ENGINES(SecLoginTest);

}  // namespace
