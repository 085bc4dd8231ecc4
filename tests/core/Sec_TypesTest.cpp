/*
 * Tests the text packing of a user and their rights, the feature-bit conversion, and
 * CheckPermission. SecUserInfoToText writes '|'-separated fields with TRUE/FALSE flags, and
 * TextToSecUserInfo reads them back, taking screen names from the registry, which is why some
 * tests register the system screens first. The permission tests cover duplicate keys, case
 * differences, and unknown keys and actions.
 */
#include "core/Sec_Types.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Screen_Registry.h"

namespace {

// Builds a right with the given key and flags, leaving the screen names at their defaults.
TzSecUsersFormPreviliges Right(const char* key, bool open, bool add, bool edit, bool del) {
    TzSecUsersFormPreviliges r;
    r.ScreenKey = key;
    r.CanOperate = open;
    r.CanAdd = add;
    r.CanEdit = edit;
    r.CanDel = del;
    return r;
}

TEST(SecTypes, PacksAndUnpacksAUserWithOneRight) {
    RegisterSystemScreens();
    TzSecUserInfo sara;
    sara.User_id = 7;
    sara.User_name = "Sara";
    sara.Parent_ID = 1;
    sara.secUser.CanAddUser = true;
    sara.secUser.CanEditPerm = true;
    std::string user, rights;
    SecUserInfoToText(sara, {Right("Cash_Book", true, false, false, false)}, user, rights);
    // The customer flag comes first, as 0 here and -1 when set; then come the id, name and parent,
    // followed by six privilege flags.
    EXPECT_EQ(user, "0|7|Sara|1|FALSE|FALSE|TRUE|FALSE|TRUE|FALSE");
    // A right packs as its key followed by the open, add, edit and delete flags.
    EXPECT_EQ(rights, "Cash_Book|TRUE|FALSE|FALSE|FALSE");

    TzSecUserInfo back;
    TzSecUsersFormPreviligesArray backRights;
    TextToSecUserInfo(user, rights, back, backRights);
    EXPECT_EQ(back, sara);
    ASSERT_EQ(backRights.size(), 1u);
    EXPECT_EQ(backRights[0].ScreenKey, "Cash_Book");
    // The unpacked right takes both screen names from the registry, since the packed text holds
    // only the key.
    EXPECT_EQ(backRights[0].ScreenNameE, "Cash book");
    EXPECT_EQ(backRights[0].ScreenNameA, "يومية الصندوق");
    EXPECT_TRUE(backRights[0].CanOperate);
    EXPECT_FALSE(backRights[0].CanAdd || backRights[0].CanEdit || backRights[0].CanDel);
}

TEST(SecTypes, NameWithSeparatorsDoesNotShiftTheOtherFields) {
    TzSecUserInfo u;
    u.ISCustomer = true;
    u.User_id = 12;
    u.User_name = "a|b||c|";
    u.Parent_ID = 3;
    u.secUser.CanViewUserLog = true;
    u.secUser.CanAddGroup = true;
    std::string user, rights;
    SecUserInfoToText(u, {}, user, rights);
    // The name is written raw, separators included. For the round trip below to hold, the reader
    // must take the name as everything between the second field and the last seven.
    EXPECT_EQ(user, "-1|12|a|b||c||3|TRUE|FALSE|FALSE|FALSE|FALSE|TRUE");
    TzSecUserInfo back;
    TzSecUsersFormPreviligesArray r;
    TextToSecUserInfo(user, "Bills_List|TRUE|TRUE|TRUE|FALSE", back, r);
    EXPECT_EQ(back, u);
}

TEST(SecTypes, UnpackingToleratesShortAndTrailingTexts) {
    TzSecUserInfo u;
    TzSecUsersFormPreviligesArray r;
    // A rights text ending in a separator and a last right cut short.
    TextToSecUserInfo("0|5|x", "A|true|FALSE|TRUE|FALSE|B|TRUE|", u, r);
    EXPECT_EQ(u.User_id, 5);
    EXPECT_EQ(u.User_name, "x");
    EXPECT_EQ(u.Parent_ID, 0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], Right("A", true, false, true, false));
    EXPECT_EQ(r[1], Right("B", true, false, false, false));
    // A corrupt first field is a conversion error.
    EXPECT_THROW(TextToSecUserInfo("yes|5|x|0", "", u, r), std::invalid_argument);
}

TEST(SecTypes, EmptyRightsTextGivesEveryRegisteredScreenFully) {
    RegisterSystemScreens();
    TzSecUserInfo u;
    TzSecUsersFormPreviligesArray r;
    // An empty rights text yields one full right per registered screen, in registry order, as
    // index 7 shows.
    TextToSecUserInfo("0|1|admin|0|TRUE|TRUE|TRUE|TRUE|TRUE|TRUE", "", u, r);
    ASSERT_EQ(r.size(), ScreenRegistry().Entries().size());
    EXPECT_EQ(r[7].ScreenKey, "Setup_list_Form");
    EXPECT_EQ(r[7].ScreenNameE, "Items List");
    for (const auto& right : r) EXPECT_TRUE(right.CanOperate && right.CanAdd && right.CanEdit && right.CanDel);
    for (const char* action : {"Open", "Add", "Edit", "Delete"}) {
        EXPECT_TRUE(CheckPermission(r, "Cash_Book", action));
        // User_Log is not a registered screen (its name lookup gives ""), yet every action on it
        // is allowed.
        EXPECT_TRUE(CheckPermission(r, "User_Log", action));
    }
}

TEST(SecTypes, FeatureBits) {
    TzSecUserInfo u;
    // 4095 sets the twelve low bits, but only 63 (bits 0 to 5) comes back. Likewise 4|16|64 comes
    // back as 20, so bit 64 maps to none of the six privileges.
    FeaturesToPrivileges(4095, u);
    int f = 0;
    PrivilegesToFeatures(u, f);
    EXPECT_EQ(f, 63);
    FeaturesToPrivileges(4 | 16 | 64, u);
    EXPECT_TRUE(u.secUser.CanAddUser && u.secUser.CanEditPerm);
    EXPECT_FALSE(u.secUser.CanAddGroup || u.secUser.CanDelGroup || u.secUser.CanDelUser || u.secUser.CanViewUserLog);
    PrivilegesToFeatures(u, f);
    EXPECT_EQ(f, 20);
}

TEST(SecTypes, CheckPermissionTable) {
    const TzSecUsersFormPreviligesArray rights = {
        Right("Bills_List", true, false, false, true), Right("Cash_Book", false, true, true, true),
        Right("Bills_List", false, false, false, false),  // a later duplicate does not count
    };
    struct Case {
        const char* key;
        const char* action;
        bool allowed;
    } cases[] = {
        {"Bills_List", "Open", true},     {"Bills_List", "open", true},    {"Bills_List", "Add", false},
        {"Bills_List", "Edit", false},    {"Bills_List", "delete", true},  {"Bills_List", "Print", false},
        {"bills_list", "Add", true},      {"Cash_Book", "OPEN", false},    {"Cash_Book", "Add", true},
        {"Rest_Invoice", "Delete", true}, {"Rest_Invoice", "Print", true}, {"", "Open", true},
    };
    // The first entry for a key decides, and the action name ignores case. Key matching is
    // case-sensitive, so "bills_list" counts as unknown. An unknown key, the empty key included,
    // allows any action, while an unknown action on a known key is refused.
    for (const auto& c : cases)
        EXPECT_EQ(CheckPermission(rights, c.key, c.action), c.allowed) << c.key << " " << c.action;
    // An empty rights list allows everything.
    EXPECT_TRUE(CheckPermission({}, "Bills_List", "Delete"));
}

}  // namespace
