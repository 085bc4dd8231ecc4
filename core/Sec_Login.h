#pragma once
// The login dialog's check of one OK click: typed texts holding an SQL word are ignored (no
// attempt counted) unless the word is a quote, which is a wrong login like any other;
// otherwise the account store decides, and a success unpacks the user and
// the user's rights (a user without stored rights gets every registered screen with all four
// rights). Three refused attempts use the dialog up.
#include <string>

#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "core/Sec_Types.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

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

// The login dialog. Shown modally by the main form; closes with OK after a successful login
// (the session then holds the user, the rights and the user's settings) and with Cancel after
// the third refused attempt or from its Cancel button.
class TSecLogin : public web::Form, public TFormComponents {
public:
    TSecLogin();

    web::Panel* CaptionPanel;
    web::Label* lbUserName;
    web::Label* lbPassword;
    web::Edit* XUserName;
    web::Edit* XPassword;
    web::Button* btnOk;
    web::Button* btnCancel;
    Tx60MsgHolder Fx;
    TLoginCheck Attempts;

private:
    void UniFormShow();
    void btnOkClick();
};
