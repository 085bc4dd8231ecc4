/*
 * Builds the main page of a browser session in code: a header with logo, firm name, language
 * switch and login; a toolbar hidden until a login; a footer of firm contact lines; and a scroll
 * box that hosts the floor-plan frame. Showing the page loads the global settings as user 0 and
 * retries by timer while the database is busy. A successful login reveals the toolbar and loads
 * the floor plan. Every menu item and toolbar button except the menu buttons, language switch,
 * login, Refresh and exit image goes through MenueClick, which dispatches on the entry tables of
 * MainForm_Menus. Floor-plan requests go through FloorPlanOrLoad, so a missing plan is loaded
 * first and that request answers nothing.
 */
#include "core/MainForm.h"

#include "complib/T11_Text.h"
#include "complib/T60_Msg.h"
#include "core/App_About.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Screen_Openers.h"
#include "core/Sec_Login.h"
#include "core/Sec_Types.h"
#include "core/Session_Connect.h"
#include "core/SettingsStore.h"
#include "core/Users_Admin.h"
#include "platform/os/Abort.h"
#include "platform/os/CountText.h"
#include "platform/os/Text.h"
#include "platform/web/Session.h"
#include "platform/web/SessionManager.h"

namespace {

// Message 11 answers a failed table search. Message 12 is the end-program question, whose @
// EndProgram replaces with the counted users.
constexpr MsgDef kFxItems[] = {
    {11, "لا يوجد غرفة بهذا الرقم ", "Incorrect Room No"},
    // @: the users logged in, counted with their noun ("2 users").
    {12, "انهاء البرنامج يوقفه لجميع المستخدمين، والمسجلون الآن: @.\r\nهل تريد انهاء البرنامج؟",
     "End Program stops the program for every user; logged in now: @.\r\nDo you want to end the program?"},
};
// The table is registered during static initialisation; the constructor's (void)kFxRegistered
// refers to it without using its value.
const bool kFxRegistered = RegisterMsgTable("TMainForm.Fx", kFxItems);

constexpr const char* kLogoUrl = "imgs/LOGO.GIF";
constexpr const char* kExitUrl = "imgs/Exit.bmp";
// The server's one look; the theme list holds its name.
constexpr const char* kThemeName = "default";

// "&Reports": the ampersand marks the keyboard accelerator and is not shown.
std::string WithoutAccelerator(std::string text) {
    auto p = text.find('&');
    // Only the first ampersand is looked at, and it is removed only when some character other than
    // another ampersand follows it. Examples: "&Reports" gives "Reports"; "A&&B" stays as it is; a
    // trailing "&" stays.
    if (p != std::string::npos && p + 1 < text.size() && text[p + 1] != '&') text.erase(p, 1);
    return text;
}

web::Label* NewLabel(web::Control* parent, const char* name, int left, int top, int width, int height) {
    auto* l = new web::Label(parent, name);
    l->SetAutoSize(false);
    l->SetBounds(left, top, width, height);
    return l;
}

web::Button* NewButton(web::Control* parent, const char* name, web::BiText caption, int left, int width) {
    auto* b = new web::Button(parent, name);
    b->SetCaption(std::move(caption));
    // Every toolbar button sits at top 6 with height 28; only its left edge and width vary.
    b->SetBounds(left, 6, width, 28);
    return b;
}

// The floor plan's answer, or nothing when it fails: its errors never reach the caller. A
// silent abort (the plan told the user already why it has no answer) ends the action.
template <class Work>
TVelaTable* TileOrNothing(Work&& work) {
    // Only std::exception types become nullptr. An EAbort is rethrown so the action stops, and
    // anything not derived from std::exception propagates.
    try {
        return work();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

// The controls are made parent before child, and all of them exist before BuildMenus looks up the
// menu buttons by name; the handlers are attached last.
TMainForm::TMainForm() : web::Form("MainForm"), Fx("MainForm", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    SetPosition(web::FormPosition::Page);
    SetClosable(false);
    SetCaption(web::BiText("Torvane System", "ادارة المطعم وتوصيل الطلبات"));

    UniPanel3 = new web::Panel(this, "UniPanel3");
    UniPanel3->SetAlign(web::Align::Top);
    UniPanel3->SetHeight(76);
    ImgLogo = new web::Image(UniPanel3, "ImgLogo");
    ImgLogo->SetBounds(8, 6, 96, 64);
    ImgLogo->SetProportional(true);
    xappName = NewLabel(UniPanel3, "xappName", 112, 8, 330, 44);
    xappName->SetCaption(web::BiText("Torvane System", "ادارة المطعم وتوصيل الطلبات"));
    xappName->SetWordWrap(true);
    xappName->SetFont({"", 18, true, false, "#1e3f8a"});
    UniSpeedButton1 = new web::SpeedButton(UniPanel3, "UniSpeedButton1");
    UniSpeedButton1->SetCaption(web::BiText("عربى", "English"));
    UniSpeedButton1->SetBounds(450, 10, 80, 28);
    UniSpeedButton1->SetFlat(false);
    btnLogin = new web::Button(UniPanel3, "btnLogin");
    btnLogin->SetCaption(web::BiText("Log  in ", "دخول "));
    btnLogin->SetBounds(540, 10, 90, 28);
    xLogedin = NewLabel(UniPanel3, "xLogedin", 450, 46, 300, 22);
    xFirmName = NewLabel(UniPanel3, "xFirmName", 640, 8, 420, 34);
    xFirmName->SetFont({"", 20, true, false, ""});
    xFirmName->SetAlignment(web::TextAlign::Right);

    PF1 = new web::Panel(this, "PF1");
    PF1->SetAlign(web::Align::Top);
    PF1->SetHeight(40);
    PF1->SetStyleClass("toolbar");
    PF1->Hide();
    int left = 8;
    // Menu buttons are 110 wide and stepped by 116 from left 8. With four buttons, left ends at
    // 472, so edUnit starts at 482, Find at 576, Lock and Unlock at 642, Refresh at 718 and the
    // exit image at 808.
    for (const TMainMenuButton& b : MainMenuButtons()) {
        auto* button = NewButton(PF1, b.Name, web::BiText(WithoutAccelerator(b.English), b.Arabic), left, 110);
        MenuButtons[b.Name] = button;
        left += 116;
    }
    edUnit = new web::Edit(PF1, "edUnit");
    edUnit->SetBounds(left + 10, 7, 90, 26);
    edUnit->SetText("UnitNo");
    btnFind = NewButton(PF1, "btnFind", web::BiText("Find", "بحث"), left + 104, 60);
    // Lock and Unlock share one position. Both start hidden, and ShowLockButtons shows just one of
    // them.
    btnLock = NewButton(PF1, "btnLock", web::BiText("Lock", "قفل"), left + 170, 70);
    btnUnlock = NewButton(PF1, "btnUnlock", web::BiText("Unlock", "فتح"), left + 170, 70);
    btnLock->Hide();
    btnUnlock->Hide();
    btnRefresh = NewButton(PF1, "btnRefresh", web::BiText("Refresh", "تحديث"), left + 246, 80);
    UniImage1 = new web::Image(PF1, "UniImage1");
    UniImage1->SetBounds(left + 336, 8, 24, 24);
    UniImage1->SetUrl(kExitUrl);
    UniImage1->SetHint(web::BiText("End Program", "انهاء البرنامج"));

    UniPanel5 = new web::Panel(this, "UniPanel5");
    UniPanel5->SetAlign(web::Align::Bottom);
    UniPanel5->SetHeight(30);
    xFirmName2 = NewLabel(UniPanel5, "xFirmName2", 8, 6, 300, 20);
    Adress = NewLabel(UniPanel5, "Adress", 316, 6, 300, 20);
    Phone = NewLabel(UniPanel5, "Phone", 624, 6, 200, 20);
    Fax = NewLabel(UniPanel5, "Fax", 832, 6, 200, 20);

    UniScrollBox1 = new web::ScrollBox(this, "UniScrollBox1");
    UniScrollBox1->SetAlign(web::Align::Client);
    UniScrollBox1->SetBorder(false);
    UniScrollBox1->SetMirrorChildren(false);  // the floor plan maps the room
    UniHTMLFrame1 = new web::HtmlFrame(UniScrollBox1, "UniHTMLFrame1");
    UniHTMLFrame1->SetAlign(web::Align::Client);

    ThemeComboBox = new web::ComboBox(this, "ThemeComboBox");
    ThemeComboBox->Hide();
    DatabaseRetry = new web::Timer(this, "DatabaseRetry");
    // While the timer is enabled, LoadGlobalSettings runs every 5000 ms; it is enabled only when
    // the database answers Busy.
    DatabaseRetry->SetInterval(5000);
    DatabaseRetry->SetEnabled(false);
    DatabaseRetry->OnTimer = [this](web::Control&) { LoadGlobalSettings(); };

    BuildMenus();

    UniSpeedButton1->OnClick = [this](web::Control&) { SwitchLanguage(); };
    btnLogin->OnClick = [this](web::Control&) { MakeLogin(); };
    // The menu buttons already got their popup handlers in BuildMenus; these three buttons go
    // through MenueClick instead.
    for (web::Button* b : {btnFind, btnLock, btnUnlock}) b->OnClick = [this](web::Control& c) { MenueClick(c); };
    btnRefresh->OnClick = [this](web::Control&) { LoadFloorPlan(); };
    UniImage1->OnClick = [this](web::Control&) { EndProgram(); };
    OnCreate = [this](web::Form&) { UniFormCreate(); };
    OnShow = [this](web::Form&) { UniFormShow(); };
}

void TMainForm::BuildMenus() {
    for (const TMainMenuButton& b : MainMenuButtons()) {
        auto* menu = new web::PopupMenu(this, b.Menu);
        Menus[b.Menu] = menu;
        web::Button* button = MenuButtons[b.Name];
        menu->SetPopupControl(*button);  // hidden until a login: so are the menu's items
        button->OnClick = [menu](web::Control& sender) { menu->PopupAt(sender); };
    }
    for (const TMainMenuEntry& e : MainMenuEntries()) {
        // A child entry finds its parent in MenuItems, so the parent's row must come earlier in
        // the entry table. An entry without a parent goes straight under its popup menu.
        web::Control* parent = e.Parent ? static_cast<web::Control*>(MenuItems[e.Parent]) : Menus[e.Menu];
        auto* item = new web::MenuItem(parent, e.Name, web::BiText(e.English, e.Arabic));
        item->SetVisible(e.Visible);
        if (e.ShortCut) item->SetShortCut(e.ShortCut);
        // SubMenu items only open their children, so they get no click handler.
        if (e.Action != TMainMenuAction::SubMenu) item->OnClick = [this](web::Control& c) { MenueClick(c); };
        MenuItems[e.Name] = item;
    }
}

void TMainForm::UniFormCreate() {
    PrepareForm(*this, web::FormPosition::Page);
    if (const TUniMainModule* m = GetMainModule()) SetRightToLeft(m->RTL());
    ImgLogo->SetUrl(kLogoUrl);
}

void TMainForm::UniFormShow() {
    FillThemes();
    ApplyLanguage();
    TUniMainModule* m = GetMainModule();
    // A session that already holds a connection skips the settings load on this show.
    if (!m || m->Conn.Connected()) return;
    LoadGlobalSettings();
}

void TMainForm::LoadGlobalSettings() {
    TUniMainModule* m = GetMainModule();
    // This runs only before a login; after one, timer ticks included, it returns at once.
    if (!m || m->UserInfo.User_id != 0) return;
    // The database is read when the session is already connected or when no page settings were
    // kept in DataFolder. Otherwise the kept copy is used and no connection is made.
    if (m->Conn.Connected() || !SharedPageSettings(m->DataFolder, m->SetupData)) {
        if (ConnectSessionDatabase(*m, IsRightToLeft()) == TSessionDatabase::Busy) {
            // The wait message appears only on the first Busy, while the timer is still off; later
            // ticks retry silently.
            if (!DatabaseRetry->Enabled()) ShowMsg(DataSourceWaitText(*m, IsRightToLeft(), true), this);
            DatabaseRetry->SetEnabled(true);
            return;
        }
        // User id 0 loads the global settings. A read made over a connection is kept in
        // DataFolder, which the check above reads back, and the anonymous connection is then
        // released.
        LoadSettingsFrom(&m->Conn, m->SetupData, 0, m->UserInfo.User_id, WriteLog);  // the global settings
        if (m->Conn.Connected()) KeepPageSettings(m->DataFolder, m->SetupData);
        ReleaseAnonymousConnection(*m);
    }
    // This is reached after a read or with kept settings: the timer stops, and the labels and lock
    // buttons show the loaded data.
    DatabaseRetry->SetEnabled(false);
    ShowFirmLabels();
    ShowLockButtons();
}

void TMainForm::ShowFirmLabels() {
    const TUniMainModule* m = GetMainModule();
    if (!m) return;
    const TFirmInfo& firm = m->SetupData.FirmInfo;
    xFirmName->SetCaption(firm.FirmName);
    xFirmName2->SetCaption(m->PickLang("اسم الشركة :", "Firm name :") + firm.FirmName);
    Adress->SetCaption(m->PickLang("العنوان :", "Adress :") + firm.Address);
    Phone->SetCaption(m->PickLang("الهاتف :", "Phone :") + firm.Phone);
    Fax->SetCaption(m->PickLang("الفاكس :", "Fax :") + firm.Fax);
}

void TMainForm::FillThemes() {
    ThemeComboBox->SetItems({web::BiText(kThemeName)});
    ThemeComboBox->SetItemIndex(0);
}

void TMainForm::ApplyLanguage() { SetRightToLeft(IsRightToLeft()); }

void TMainForm::SwitchLanguage() {
    // The new direction is the opposite of the current one; the module stores it and restarts with
    // it.
    const bool arabic = !IsRightToLeft();
    SetRightToLeft(arabic);
    ApplyLanguage();
    if (TUniMainModule* m = GetMainModule()) {
        m->SetRTL(arabic);
        m->SaveLanguageAndRestart(arabic);
    }
}

void TMainForm::ShowLockButtons() {
    const TUniMainModule* m = GetMainModule();
    const bool locked = m && m->SetupData.LockDesktop;
    btnUnlock->SetVisible(locked);
    btnLock->SetVisible(!locked);
}

void TMainForm::MakeLogin() {
    web::Session* s = GetSession();
    if (!s) return;
    s->GetForm<TSecLogin>().ShowModal([this](web::Form&, int result) { OnLoginClosed(result); });
}

void TMainForm::OnLoginClosed(int ModalResult) {
    // A cancelled login clears the logged-in line and leaves the toolbar as it was.
    if (ModalResult != web::mrOk) {
        xLogedin->SetCaption("");
        return;
    }
    const TUniMainModule* m = GetMainModule();
    PF1->Show();
    if (m) xLogedin->SetCaption(m->PickLang("تم دخول المستخدم :", "User logged in :") + m->UserInfo.User_name);
    ShowLockButtons();  // the state of the user's settings just loaded
    LoadFloorPlan();
}

void TMainForm::MenueClick(web::Control& Sender) {
    const TUniMainModule* m = GetMainModule();
    if (!m || m->UserInfo.User_id == 0) return;  // nothing of the toolbar acts before a login
    // The three toolbar buttons are matched by address before any menu name, and each returns
    // after its action.
    if (&Sender == btnFind) return FindTable();
    if (&Sender == btnLock) return SetLock(true);
    if (&Sender == btnUnlock) return SetLock(false);
    // A menu item is matched to the first entry with the same name; a name missing from the table
    // does nothing.
    for (const TMainMenuEntry& e : MainMenuEntries()) {
        if (Sender.Name() != e.Name) continue;
        switch (e.Action) {
            case TMainMenuAction::OpenScreen: OpenScreen(e.ScreenKey); break;
            case TMainMenuAction::ChangeUser: ChangeCurrentUser(); break;
            case TMainMenuAction::About:
                if (GetSession()) GetSession()->GetForm<TAppAbout>().ShowModal();
                break;
            // Mode 0 arranges by table number and mode 1 by table type.
            case TMainMenuAction::ArrangeByNo: ArrangeTables(0); break;
            case TMainMenuAction::ArrangeByType: ArrangeTables(1); break;
            case TMainMenuAction::EndProgram: EndProgram(); break;
            case TMainMenuAction::Nothing:
            case TMainMenuAction::SubMenu: break;
        }
        return;
    }
}

void TMainForm::FindTable() {
    const std::string text = os::Trim(edUnit->Text());
    if (text.empty()) return;
    TVelaTable* tile = FindTableByText(text);
    // A search that finds nothing or fails answers nullptr through TileOrNothing, which brings
    // message 11 to the user.
    if (!tile) MsgAndAbort(Fx.GetItem(11), this);
    SelectTable(tile);
    // The search text is cleared only after a tile has been selected.
    edUnit->SetText("");
}

void TMainForm::SetLock(bool Locked) {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    // The lock is changed on a copy of the settings, which goes to SaveSessionSettings together
    // with the message for a lost connection.
    TAppSetupDataRec edited = m->SetupData;
    edited.LockDesktop = Locked;
    // A failure is told and the buttons stay as they are. A cut that may have stored the lock
    // leaves it to be pressed again, which stores the same value.
    static const web::BiText kLockMaybeStored{
        "The connection to the database was lost while the lock of the floor plan was being saved; it may have been "
        "saved. The plan stays unlocked here: press Lock again to be sure.",
        "انقطع الاتصال بقاعدة البيانات أثناء حفظ قفل مخطط الطاولات، وقد يكون حُفظ. يبقى المخطط مفتوحاً هنا: اضغط قفل "
        "مرة أخرى للتأكد."};
    static const web::BiText kUnlockMaybeStored{
        "The connection to the database was lost while the unlocking of the floor plan was being saved; it may have "
        "been saved. The plan stays locked here: press Unlock again to be sure.",
        "انقطع الاتصال بقاعدة البيانات أثناء حفظ فتح مخطط الطاولات، وقد يكون حُفظ. يبقى المخطط مقفلاً هنا: اضغط فتح "
        "مرة أخرى للتأكد."};
    SaveSessionSettings(edited, {}, Locked ? kLockMaybeStored : kUnlockMaybeStored);
    // After the save the two buttons swap, and a hosted floor plan updates its drag grid to the
    // new lock state.
    btnLock->SetVisible(!Locked);
    btnUnlock->SetVisible(Locked);
    if (TFloorPlan* plan = FloorPlan()) plan->SyncDragGrid();
}

void TMainForm::ChangeCurrentUser() {
    if (TUniMainModule* m = GetMainModule()) m->RestartSession();
}

// Ending the program stops the server for every session. Only a member of the administrators'
// group (as the user's row is stored now, not at login) may, once a question told how many users
// are logged in; for anyone else it ends their own session as "Change Current user" does.
void TMainForm::EndProgram() {
    TUniMainModule* m = GetMainModule();
    web::Session* s = GetSession();
    if (!m || !s || m->UserInfo.User_id == 0) return;
    // A non-administrator gets no refusal; the call just ends their own session.
    if (!SessionUserIsAdministrator()) return ChangeCurrentUser();
    static constexpr os::CountNouns kUsers{"user", "users", "مستخدم واحد", "مستخدمان", "مستخدمين", "مستخدماً", "مستخدم"};
    // CountText words the number of signed-in users with the noun forms above, in the page's
    // language.
    const std::string count =
        os::CountText(static_cast<long long>(s->Manager().SignedInCount()), kUsers, IsRightToLeft());
    if (!ConfirmBox(StrReplace(Fx.GetItem(12), "@", count, 0), false)) return;
    // This session is restarted first, and then the server is stopped for every session.
    ChangeCurrentUser();
    s->StopServer();
}

TFloorPlan* TMainForm::FloorPlan() const {
    for (web::Control* c : UniScrollBox1->Children())
        if (auto* plan = dynamic_cast<TFloorPlan*>(c)) return plan;
    return nullptr;
}

void TMainForm::LoadFloorPlan() {
    // A call made while a load is under way returns at once.
    if (loadingFloorPlan_) return;
    loadingFloorPlan_ = true;
    // The children are copied first because deleting a frame changes the box's child list; only
    // web::Frame children are deleted.
    for (web::Control* c : std::vector<web::Control*>(UniScrollBox1->Children())) {
        if (!dynamic_cast<web::Frame*>(c)) continue;
        try {
            delete c;
        } catch (...) {
            loadingFloorPlan_ = false;
            return;
        }
    }
    UniHTMLFrame1->Hide();
    const web::BiText caption = xappName->Caption();
    try {
        const std::string wait = LangText("من فضلك الانتظار اثناء تحميل الوحدات", "Please Wait while loading units");
        // The wait line is appended to both language captions during the load, and the original
        // caption is restored afterwards whatever happened.
        xappName->SetCaption(web::BiText(caption.en + "\r\n" + wait, caption.ar + "\r\n" + wait));
        // The box is given the form's full width and height, so the plan's layout below is built
        // for that area.
        UniScrollBox1->SetBounds(UniScrollBox1->Left(), UniScrollBox1->Top(), Width(), Height());
        web::Frame* frame = web::CreateFrame(kFloorPlanFrameClass, UniScrollBox1);
        // Only a frame that is a TFloorPlan is laid out, loaded and shown.
        if (auto* plan = dynamic_cast<TFloorPlan*>(frame)) {
            frame->SetBounds(0, 0, UniScrollBox1->Width(), UniScrollBox1->Height());
            plan->InitLayout(UniScrollBox1->Width(), UniScrollBox1->Height());
            plan->LoadLayout();
            frame->SetAlign(web::Align::None);
            frame->Show();
        }
    } catch (const os::EAbort&) {
    } catch (const std::exception&) {
        // A floor plan that fails to build leaves the box empty; Refresh tries again.
    }
    xappName->SetCaption(caption);
    loadingFloorPlan_ = false;
}

TFloorPlan* TMainForm::FloorPlanOrLoad() {
    // The answer is the plan found before any load. When none was found, the plan is loaded and
    // nullptr is still returned, so this request answers nothing and the next one finds the plan.
    TFloorPlan* plan = FloorPlan();
    if (!plan) LoadFloorPlan();
    return plan;
}

TVelaTable* TMainForm::FindTableById(int UnitId) {
    TFloorPlan* plan = FloorPlanOrLoad();
    return plan ? TileOrNothing([&] { return plan->FindTableById(UnitId); }) : nullptr;
}

TVelaTable* TMainForm::FindTableByText(const std::string& Text) {
    TFloorPlan* plan = FloorPlanOrLoad();
    return plan ? TileOrNothing([&] { return plan->FindTableByText(Text); }) : nullptr;
}

void TMainForm::RefreshOrAddTable(const db::Variant& UnitId) {
    TFloorPlan* plan = FloorPlanOrLoad();
    if (!plan) return;
    try {
        plan->RefreshOrAddTable(UnitId);
    } catch (const std::exception&) {
        // A failing refresh rebuilds the whole floor plan instead.
        LoadFloorPlan();
    }
}

void TMainForm::ArrangeTables(int Mode) {
    TFloorPlan* plan = FloorPlanOrLoad();
    if (!plan) return;
    try {
        plan->ArrangeTables(Mode);
        // After arranging, the plan's frame is fitted to the box again.
        if (auto* frame = dynamic_cast<web::Frame*>(plan))
            frame->SetBounds(0, 0, UniScrollBox1->Width(), UniScrollBox1->Height());
    } catch (const std::exception&) {
        LoadFloorPlan();
    }
}

void TMainForm::SelectTable(TVelaTable* Tile) {
    TFloorPlan* plan = FloorPlanOrLoad();
    if (plan)
        TileOrNothing([&] {
            plan->SelectTable(Tile);
            return Tile;
        });
}

TMainForm* GetMainForm() {
    web::Session* s = web::CurrentSession();
    // The form is looked up by its name, "MainForm", among the current session's forms.
    return s ? dynamic_cast<TMainForm*>(s->FindForm("MainForm")) : nullptr;
}
