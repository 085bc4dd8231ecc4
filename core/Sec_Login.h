#pragma once
// The login dialog's check of one OK click: typed texts holding an SQL word are ignored (no
// attempt counted); otherwise the account store decides, and a success unpacks the user and
// the user's rights (a user without stored rights gets every registered screen with all four
// rights). Three refused attempts use the dialog up.
#include <string>

#include "core/Sec_Types.h"

class TUserSecurity;

inline constexpr int kLoginAttempts = 3;

enum class TLoginResult { Ignored, Refused, LoggedIn };

class TLoginCheck {
public:
    void Reset() { Remaining = kLoginAttempts; }
    bool Exhausted() const { return Remaining <= 0; }
    // UserInfo and Rights are replaced only by a successful login.
    TLoginResult Try(TUserSecurity& Security, const std::string& UserName, const std::string& Password,
                     TzSecUserInfo& UserInfo, TzSecUsersFormPreviligesArray& Rights);

    int Remaining = kLoginAttempts;
};
