#include "core/Sec_Login.h"

#include "core/Common_Sql.h"
#include "core/Common_Types.h"
#include "core/DBConnectionModule.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Sec_Login_Throttle.h"
#include "core/Session_Connect.h"
#include "core/SettingsStore.h"
#include "core/User_Security.h"
#include "core/Users_Admin.h"
#include "platform/web/SessionManager.h"

TLoginResult TLoginCheck::Try(TUserSecurity& Security, const std::string& UserName, const std::string& Password,
                              TzSecUserInfo& UserInfo, TzSecUsersFormPreviligesArray& Rights) {
    if (!IsSafeSQLText(UserName) || !IsSafeSQLText(Password)) {
        // A quote there is a typing like any other: a wrong login; other SQL words are ignored.
        if (UserName.find('\'') == std::string::npos && Password.find('\'') == std::string::npos)
            return TLoginResult::Ignored;
        --Remaining;
        return TLoginResult::Refused;
    }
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

namespace {
constexpr MsgDef kFxItems[] = {
    {1, "اسم المستخدم  أو كلمة المرور غير صحيحة.", "Incorrect user name or password."},
};
const bool kFxRegistered = RegisterMsgTable("TSecLogin.Fx", kFxItems);

web::Label* FieldLabel(web::Control* parent, const char* name, web::BiText caption, int top) {
    auto* l = new web::Label(parent, name);
    l->SetCaption(std::move(caption));
    l->SetBounds(20, top, 110, 22);
    return l;
}
}  // namespace

TSecLogin::TSecLogin() : web::Form("SecLogin"), Fx("SecLogin", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    SetBounds(0, 0, 360, 200);
    SetMinSize(320, 200);
    SetKeyPreview(true);
    SetCaption(web::BiText("User login", "دخول المستخدم"));
    CaptionPanel = new web::Panel(this, "CaptionPanel");
    CaptionPanel->SetAlign(web::Align::Top);
    CaptionPanel->SetHeight(30);
    CaptionPanel->SetCaption(web::BiText("User login", "دخول المستخدم"));
    lbUserName = FieldLabel(this, "lbUserName", web::BiText("User name", "اسم المستخدم"), 50);
    XUserName = new web::Edit(this, "XUserName");
    XUserName->SetBounds(135, 48, 200, 26);
    lbPassword = FieldLabel(this, "lbPassword", web::BiText("Password", "كلمة المرور"), 88);
    XPassword = new web::Edit(this, "XPassword");
    XPassword->SetBounds(135, 86, 200, 26);
    XPassword->SetPasswordChar('#');
    // Typing reports itself (a change after each pause), so that on a full server the page of
    // someone typing here is not idle and keeps its place.
    XUserName->OnChange = XPassword->OnChange = [](web::Control&) {};
    btnOk = new web::Button(this, "btnOk");
    btnOk->SetCaption("Ok");
    btnOk->SetHint("موافق");
    btnOk->SetBounds(135, 130, 95, 30);
    btnOk->SetDefault(true);  // Enter submits
    btnOk->OnClick = [this](web::Control&) { btnOkClick(); };
    btnCancel = new web::Button(this, "btnCancel");
    btnCancel->SetCaption("Cancel");
    btnCancel->SetHint("إهمال");
    btnCancel->SetBounds(240, 130, 95, 30);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(web::mrCancel);
    OnCreate = [this](web::Form&) { PrepareForm(*this); };
    OnShow = [this](web::Form&) { UniFormShow(); };
}

void TSecLogin::UniFormShow() {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    // The account store works on the session connection, which the check opens when it runs.
    m->UserSecurity = std::make_shared<TUserSecurity>(&m->Conn);
    XUserName->SetText("");
    XPassword->SetText("");
    Attempts.Reset();
    XUserName->SetFocus();
}

void TSecLogin::btnOkClick() {
    TUniMainModule* m = GetMainModule();
    if (!m || !m->UserSecurity) return;
    // Repeated failures from this address or for this name make the next check wait.
    const std::string address = m->Session().ClientAddress(), name = XUserName->Text();
    if (auto wait = LoginThrottle().WaitFor(address, name); wait.count() > 0)
        return ShowMsgOn(this, LoginWaitText(wait, IsRightToLeft()));
    switch (ConnectSessionDatabase(*m, IsRightToLeft())) {
        case TSessionDatabase::Open: break;
        case TSessionDatabase::Busy: return ShowMsgOn(this, DataSourceWaitText(*m, IsRightToLeft(), false));
        case TSessionDatabase::Closed: return;  // the connection's own messages were shown
    }
    TzSecUserInfo info = m->UserInfo;
    TzSecUsersFormPreviligesArray rights;
    const TLoginResult result = Attempts.Try(*m->UserSecurity, XUserName->Text(), XPassword->Text(), info, rights);
    if (result != TLoginResult::LoggedIn) ReleaseAnonymousConnection(*m);
    if (result == TLoginResult::Refused) LoginThrottle().Failed(address, name);
    if (result == TLoginResult::LoggedIn) LoginThrottle().Succeeded(address, name);
    switch (result) {
        case TLoginResult::Ignored: return;
        case TLoginResult::Refused:
            ShowMsgOn(this, Fx.GetItem(1));
            if (Attempts.Exhausted()) SetModalResult(web::mrCancel);
            return;
        case TLoginResult::LoggedIn: break;
    }
    // Without a usable data source the login is refused and the session keeps its user.
    if (!InitAppDBType(m->DataFolder)) {
        ReleaseAnonymousConnection(*m);
        ShowMsgOn(this, NoDataSourceMessage(IsRightToLeft()));
        return;
    }
    // Caps of logged-in sessions per name, per address and in all; a member of the
    // administrators' group passes the cap in all and the places kept for new pages. The login
    // stands on the password stored now: deleted or changed elsewhere, it ends at the next event.
    bool administrator = false;
    std::optional<std::string> stored;
    try {
        administrator = AccountIsAdministrator(info.User_id);
        stored = m->UserSecurity->StoredPassword(info.User_id);
    } catch (const std::exception&) {
        ReleaseAnonymousConnection(*m);
        throw;
    }
    if (!stored) {  // deleted since the check: a refused attempt
        ReleaseAnonymousConnection(*m);
        return ShowMsgOn(this, Fx.GetItem(1));
    }
    web::SessionManager::Refusal capped;
    if (!m->Session().Manager().SignIn(m->Session(), info.User_name, capped, administrator,
                                       LoginAccountKey(info.User_id))) {
        ReleaseAnonymousConnection(*m);
        return ShowMsgOn(this, web::SessionManager::RefusalText(capped, IsRightToLeft()));
    }
    m->StoredPassword = *stored;
    m->UserInfo = info;  // the session keeps its connection and its longer time-out
    m->UserRightsArray = std::move(rights);
    LoadSettingsFrom(&m->Conn, m->SetupData, m->UserInfo.User_id, m->UserInfo.User_id, WriteLog);
    SetModalResult(web::mrOk);
}
