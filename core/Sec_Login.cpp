#include "core/Sec_Login.h"

#include "core/Common_Sql.h"
#include "core/User_Security.h"

TLoginResult TLoginCheck::Try(TUserSecurity& Security, const std::string& UserName, const std::string& Password,
                              TzSecUserInfo& UserInfo, TzSecUsersFormPreviligesArray& Rights) {
    if (!IsSafeSQLText(UserName) || !IsSafeSQLText(Password)) return TLoginResult::Ignored;
    if (!Security.Login_User(ToTransportText(UserName), ToTransportText(Password))) {
        --Remaining;
        return TLoginResult::Refused;
    }
    std::string userText, rightsText;
    Security.GetAccountInfo(UserName, userText, rightsText);
    TzSecUserInfo info;
    TzSecUsersFormPreviligesArray rights;
    try {
        TextToSecUserInfo(userText, rightsText, info, rights);
    } catch (const std::invalid_argument&) {
        // The row vanished between the check and the read: treated as a refused attempt.
        --Remaining;
        return TLoginResult::Refused;
    }
    UserInfo = info;
    Rights = std::move(rights);
    return TLoginResult::LoggedIn;
}
