#pragma once
// The logged-in user, the user's administrative flags and per-screen rights, their packed
// text forms (as the account store keeps them) and the permission check over a rights list.
#include <string>
#include <string_view>
#include <vector>

struct TzSecUsersPreviliges {
    bool CanAddGroup = false;     // Features bit 0 (1)
    bool CanDelGroup = false;     // bit 1 (2)
    bool CanAddUser = false;      // bit 2 (4)
    bool CanDelUser = false;      // bit 3 (8)
    bool CanEditPerm = false;     // bit 4 (16)
    bool CanViewUserLog = false;  // bit 5 (32)

    bool operator==(const TzSecUsersPreviliges&) const = default;
};

struct TzSecUserInfo {
    bool ISCustomer = false;
    int User_id = 0;  // 0: nobody has logged in
    std::string User_name;
    int Parent_ID = 0;  // the user's group
    TzSecUsersPreviliges secUser;

    bool operator==(const TzSecUserInfo&) const = default;
};

struct TzSecUsersFormPreviliges {
    std::string ScreenKey;
    std::string ScreenNameA;
    std::string ScreenNameE;
    bool CanOperate = false;  // may open the screen
    bool CanAdd = false;
    bool CanEdit = false;
    bool CanDel = false;

    bool operator==(const TzSecUsersFormPreviliges&) const = default;
};

using TzSecUsersFormPreviligesArray = std::vector<TzSecUsersFormPreviliges>;

// Sets the six flags of UserInfo.secUser from bits 0 to 5 of Features; other bits are ignored.
void FeaturesToPrivileges(int Features, TzSecUserInfo& UserInfo);
// The sum of the bit values of the set flags (0 to 63).
void PrivilegesToFeatures(const TzSecUserInfo& UserInfo, int& Features);

// User text: ISCustomer ("-1"/"0") | User_id | User_name | Parent_ID | six flags ("TRUE"/"FALSE").
// Rights text: per right ScreenKey | Open | Add | Edit | Del, rights joined by "|".
void SecUserInfoToText(const TzSecUserInfo& UserInfo, const TzSecUsersFormPreviligesArray& Rights,
                       std::string& UserText, std::string& RightsText);
// Unpacks both texts. A user name holding "|" is read whole: the fields after it are counted
// from the end. An empty rights text gives one full right per registered screen. The screen
// names come from the process-wide screen registry. A first field that is not a Boolean text
// throws std::invalid_argument.
void TextToSecUserInfo(std::string_view UserText, std::string_view RightsText, TzSecUserInfo& UserInfo,
                       TzSecUsersFormPreviligesArray& Rights);

// The right of a user with the given rights: the first entry with the screen key (letter case
// counts) decides by the action word ("Open", "Add", "Edit", "Delete", any letter case; any other
// word is refused); a key without an entry is allowed.
bool CheckPermission(const TzSecUsersFormPreviligesArray& Rights, std::string_view ScreenKey, std::string_view Action);
