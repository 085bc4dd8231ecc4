/*
 * A modal three-page wizard that sets up a database connection. Page 1 picks the engine, page 2
 * the server and how to log in to it, and page 3 whether to create a database, pick an existing
 * one or migrate a SQLite file into a new one. UniFormCreate seeds Settings, and NextPage moves to
 * page 3 only after ValidatePage2 has logged in to the maintenance database. btnFinishClick runs
 * the chosen action, then stores Settings and the ini DataSource. All database work goes through
 * the wizard's own controller, whose host closes any connection handed to it and reports on this
 * form.
 */
#include "core/Select_New_Connection.h"

#include <filesystem>

#include "complib/Control_Builders.h"
#include "complib/T11_Ini.h"
#include "complib/T11_Text.h"
#include "core/Common_Types.h"
#include "core/DB_Migration.h"
#include "core/Embedded_Default.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/Dialogs.h"
#include "platform/web/Inputs.h"
#include "platform/web/PageControl.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

// Message texts by item number, Arabic then English; Fail shows them by that number.
constexpr MsgDef kDBDQLFxItems[] = {
    {1, " من فضلك قم بتحديد الخادم :", "Please choose the SQL Server :"},
    {2, "لا يوجد اى خادم قاعدة بيانات متاح على الجهاز. ", "There is no available Local SQL server."},
    {3, "من فضلك قم بتحديد خادم قاعدة البيانات.", "Please Select SQL Server."},
    {4, "اسم المستخدم غير صحيح. ", "Invalid user name."},
    {5, "لا توجد صلاحية للاتصال بالخادم.", "No connection authority to the server."},
    {6, "اسم المستخدم او كلمة السر غير صحيحة ", "Invalid user name or password"},
    {7, "حدد مسار قاعدة البيانات", "Specify database location"},
    {8, "من فضلك قم بإدخال وصف قاعدة البيانات.", "Please Fill The Database Description."},
    {9, "من فضلك قم بإدخال اسم قاعدة البيانات.", "Please Fill The Database Name."},
    {10, "من فضلك قم بإدخال مسار قاعدة البيانات.", "Please Fill The Database Path."},
    {11, "الملف موجود.", "File Already Exists."},
    {12, "من فضلك قم بتحديد قاعدة البيانات", "Please Specify the Database."},
    {13, "الملف المحدد غير موجود.", "The Specified File doesn't Exist."},
    {14, "ملف (MDF) موجود.", "MDF File Already Exists."},
    {15, "ملف (LDF) موجود.", "LDF File Already Exists."},
    {16, "من فضلك قم بإدخال اسم ملف (MDF).", "Please Fill The MDF File Name."},
    {17, "من فضلك قم بإدخال اسم ملف (LDF).", "Please Fill The LDF File Name."},
    {18, "قاعدة البيانات المحددة غير موجودة.", "The Specified Database doesn't Exist."},
    {19, "خطأ عند ربط قاعدة البيانات.", "Error While Attaching Database."},
    {20, "من فضلك قم بإدخال اسم قاعدة بيانات Access.", "Please Fill The Access Database Name."},
    {21, "خطأ فى كلمة مرور مدير النظام.", "Invalid Admin Password."},
    {22, "اسم مستخدم مرور النظام غير صحيح", "Invalid admin User Name"},
};
const bool kFxRegistered = RegisterMsgTable("TSelectNewConnectionForm.DBDQLFx", kDBDQLFxItems);

// The server the wizard proposes, and its maintenance database (what a login is tested on and
// the databases are listed from).
constexpr const char* kDefaultServer = "localhost";
// Both the login test of page 2 and the list of existing databases connect to this database.
constexpr const char* kMaintenanceDatabase = "postgres";

// The administrator a new database starts with.
constexpr const char* kAdminGroup = "Administrators المديرين";
constexpr const char* kAdminUser = "Admin";

// Database names: "(", ")", "-", "_", ASCII letters and digits, and the Arabic letters.
std::string DatabaseNameCharacters() {
    std::string s = "()-_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Every letter here lies below 0x800, so it takes a lead byte 0xC0 | (c >> 6) and a trail byte
    // 0x80 | (c & 0x3F). For example, 0x0627 becomes 0xD8 0xA7.
    for (char32_t c = 0x0621; c <= 0x064A; ++c) {  // two bytes each in UTF-8
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A caption and its edit on one row of a group: the caption at the left, the edit from EditLeft.
web::Edit* LabelledEdit(web::Control* parent, web::Label*& label, const char* labelName, web::BiText caption,
                        const char* editName, int top, int editLeft) {
    // With editLeft 130, the label is 110 wide and the edit 310, so every edit ends at x = 440,
    // inside a 460-wide group.
    label = NewLabelAt(parent, labelName, std::move(caption), {10, top + 4, editLeft - 20, 22});
    return NewEditAt(parent, editName, {editLeft, top, 440 - editLeft, 26});
}

web::Panel* NewGroup(web::Control* parent, const char* name, int top, int height) {
    auto* p = new web::Panel(parent, name);
    // Groups share the radio groups' left edge of 30 and width of 460.
    p->SetBounds(30, top, 460, height);
    p->SetBorder(true);
    return p;
}

// The wizard's controller reports on the wizard and never touches the session's connection.
class TWizardHost : public TConnectionHost {
public:
    TWizardHost(web::Form& Form, std::string Folder) : form(Form), folder(std::move(Folder)) {}
    std::string DataFolder() override { return folder; }
    void SetConnection(std::unique_ptr<db::Connection> Conn) override {
        // Any connection the controller hands over is closed at once rather than kept.
        if (Conn) Conn->close();
    }
    void CloseConnection() override {}
    void ShowMsg(const std::string& Text) override { ShowMsgOn(&form, Text); }
    void AskYesNo(const std::string&, std::function<void(int)>) override {}
    void ShowConnectionWizard() override {}
    void WriteLog(const std::string& Line) override { ::WriteLog(Line); }

private:
    web::Form& form;
    std::string folder;
};

}  // namespace

// Builds every control in code with fixed bounds on a 540 by 540 form. The event handlers are
// attached only at the end, once all the controls they touch exist.
TSelectNewConnectionForm::TSelectNewConnectionForm()
    : web::Form("SelectNewConnection"), DBDQLFx("SelectNewConnection", "DBDQLFx", kDBDQLFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(DBDQLFx);
    SetCaption(web::BiText("New Connection", "اتصال جديد"));
    SetBounds(0, 0, 540, 540);

    Toolbar = new web::Panel(this, "Toolbar");
    Toolbar->SetAlign(web::Align::Bottom);
    Toolbar->SetHeight(42);
    btnCancel = NewButtonAt(Toolbar, "btnCancel", {"Cancel", "إلغاء"}, {10, 6, 90, 30});
    btnPrev = NewButtonAt(Toolbar, "btnPrev", {"Prev", "السابق"}, {330, 6, 90, 30});
    // Finish takes Next's place on page 3.
    btnNext = NewButtonAt(Toolbar, "btnNext", {"Next", "التالى"}, {430, 6, 90, 30});
    // Shares btnNext's bounds; ShowPage keeps only one of the two visible.
    btnFinish = NewButtonAt(Toolbar, "btnFinish", {"Finish", "إنهاء"}, {430, 6, 90, 30});

    Pages = new web::PageControl(this, "Pages");
    Pages->SetAlign(web::Align::Client);
    Page1 = new web::TabSheet(
        Pages, "Page1", web::BiText("Please select the Database Engine:", "من فضلك قم بتحديد نوع قاعدة البيانات :"));
    Page2 =
        new web::TabSheet(Pages, "Page2", web::BiText("Please choose the SQL Server :", " من فضلك قم بتحديد الخادم :"));
    Page3 = new web::TabSheet(
        Pages, "Page3", web::BiText("Please choose the SQL Server Database :", "من فضلك قم بتحديد قاعدة البيانات :"));

    rgEngine = new web::RadioGroup(Page1, "rgEngine");
    rgEngine->SetBounds(30, 30, 460, 90);
    rgEngine->SetItems({web::BiText("PostgreSQL database server", "خادم قاعدة بيانات PostgreSQL")});
    // The only engine offered, preselected.
    rgEngine->SetItemIndex(0);

    lServerName = NewLabelAt(Page2, "lServerName", {"Server Name", "اسم الخادم"}, {30, 30, 120, 22});
    CbSqlServersList = NewEditAt(Page2, "CbSqlServersList", {160, 26, 330, 26});
    CbSqlServersList->SetMaxLength(255);
    rgLogin = new web::RadioGroup(Page2, "rgLogin");
    rgLogin->SetBounds(30, 70, 460, 70);
    rgLogin->SetItems({web::BiText("Use the server's own authentication", "استخدام توثيق الخادم"),
                       web::BiText("Use a specific user name and password", "استخدام اسم مستخدم وكلمة مرور")});
    gbUserPassword = NewGroup(Page2, "gbUserPassword", 150, 90);
    eUserName = LabelledEdit(gbUserPassword, lUsername, "lUsername", web::BiText("User Name", "اسم المستخدم"),
                             "eUserName", 8, 130);
    eUserName->SetMaxLength(63);
    ePassword = LabelledEdit(gbUserPassword, lPassword, "lPassword", web::BiText("Password", "كلمة المرور"),
                             "ePassword", 46, 130);
    ePassword->SetPasswordChar('*');

    rgDatabase = new web::RadioGroup(Page3, "rgDatabase");
    rgDatabase->SetBounds(30, 10, 460, 70);
    rgDatabase->SetItems(
        {web::BiText("Create New Database", "إنشاء قاعدة بيانات جديدة"),
         web::BiText("Choose Existed Database", "اختيار قاعدة بيانات موجودة"),
         web::BiText("Migration existed SQLite DB to SQL DB", "نقل قاعدة بيانات SQLite موجودة إلى الخادم")});
    // Raises the group from the 70 given in SetBounds to 90 for its three items; the first group
    // below it starts at 100.
    rgDatabase->SetHeight(90);
    gbNewDB_S = NewGroup(Page3, "gbNewDB_S", 100, 50);
    NewDBName_S = NewLabelAt(gbNewDB_S, "NewDBName_S", {"Database Name", "اسم قاعدة البيانات"}, {10, 14, 120, 22});
    xNewDBName = NewEditAt(gbNewDB_S, "xNewDBName", {140, 10, 300, 26});
    // Typing is limited to DatabaseNameCharacters, as it is for the migration target name.
    xNewDBName->SetCharFilter(DatabaseNameCharacters());
    xNewDBName->SetMaxLength(63);
    gbExistedDB = NewGroup(Page3, "gbExistedDB", 155, 50);
    ExistedDB_S = NewLabelAt(gbExistedDB, "ExistedDB_S", {"Database Name", "اسم قاعدة البيانات"}, {10, 14, 120, 22});
    ExistingSQLDbName = new web::ComboBox(gbExistedDB, "ExistingSQLDbName");
    ExistingSQLDbName->SetBounds(140, 10, 300, 26);
    // A name may be typed as well as picked, but FinishPage3 accepts it only when it matches a
    // listed entry.
    ExistingSQLDbName->SetEditable(true);
    gbMigDB = NewGroup(Page3, "gbMigDB", 210, 160);
    MigrationDBAccessName =
        LabelledEdit(gbMigDB, MigDBPath, "MigDBPath", web::BiText("SQLite Database", "قاعدة بيانات SQLite"),
                     "MigrationDBAccessName", 8, 170);
    MigrationDBAccessName->SetMaxLength(255);
    MigrationAccessAdminPassword =
        LabelledEdit(gbMigDB, MigPassword, "MigPassword", web::BiText("Admin Password", "كلمة مرور مدير النظام"),
                     "MigrationAccessAdminPassword", 44, 170);
    MigrationAccessAdminPassword->SetPasswordChar('*');
    cbAdimUsername = new web::CheckBox(gbMigDB, "cbAdimUsername");
    cbAdimUsername->SetCaption(web::BiText("Admin User name", "اسم مستخدم مدير النظام"));
    cbAdimUsername->SetBounds(10, 84, 150, 22);
    MAccessAdminUserName = NewEditAt(gbMigDB, "MAccessAdminUserName", {170, 80, 270, 26});
    MAccessAdminUserName->SetMaxLength(50);
    MigrationSQLDBName =
        LabelledEdit(gbMigDB, MigDBName_S, "MigDBName_S",
                     web::BiText("SQL Database Name", "اسم قاعدة البيانات الجديدة"), "MigrationSQLDBName", 116, 170);
    MigrationSQLDBName->SetCharFilter(DatabaseNameCharacters());
    MigrationSQLDBName->SetMaxLength(63);
    DBDesc_S = NewLabelAt(Page3, "DBDesc_S", {"Database Description", "وصف قاعدة البيانات"}, {30, 384, 150, 22});
    XDBDesc = NewEditAt(Page3, "XDBDesc", {190, 380, 300, 26});
    XDBDesc->SetMaxLength(100);

    // Cancel closes with mrCancel and stores nothing.
    btnCancel->OnClick = [this](web::Control&) { SetModalResult(web::mrCancel); };
    btnNext->OnClick = [this](web::Control&) { NextPage(); };
    btnPrev->OnClick = [this](web::Control&) { PrevPage(); };
    btnFinish->OnClick = [this](web::Control&) { btnFinishClick(); };
    rgLogin->OnChange = [this](web::Control&) { rbWinAuthClick(); };
    // Every change of the database choice goes through rbNewDBClick, which empties page 3's
    // inputs.
    rgDatabase->OnChange = [this](web::Control&) { rbNewDBClick(); };
    OnCreate = [this](web::Form&) { UniFormCreate(); };
}

TSelectNewConnectionForm::~TSelectNewConnectionForm() = default;

void TSelectNewConnectionForm::UniFormCreate() {
    PrepareForm(*this);
    Pages->SetActivePage(Page1);
    const TUniMainModule* m = GetMainModule();
    // Settings starts from the main module's data folder, or from an empty folder when there is no
    // main module. InitConn runs before EngineType and ConnectionType are set, so those two values
    // stay as given here.
    Settings = TMMConnectionSettings(m ? m->DataFolder : std::string());
    Settings.InitConn();
    Settings.EngineType = etSQLServer;
    Settings.ConnectionType = dbctServer;
    ShowPage(1);
}

TKRZAdoConnection& TSelectNewConnectionForm::Controller() {
    // The wizard's own controller: its messages stay in English (its default direction).
    if (!controller_)
        controller_ = std::make_unique<TKRZAdoConnection>(std::make_unique<TWizardHost>(*this, Settings.DataFolder));
    return *controller_;
}

bool TSelectNewConnectionForm::Fail(int MessageItem) {
    // Returns false so that a validator can end with return Fail(n).
    ShowMsgOn(this, DBDQLFx.GetItem(MessageItem));
    return false;
}

void TSelectNewConnectionForm::ShowPage(int Page) {
    PageNo = Page;
    // Only the current tab stays visible, so pages change only through Prev and Next. Prev is
    // disabled on page 1, and page 3 swaps Next for Finish.
    for (web::TabSheet* t : {Page1, Page2, Page3}) t->SetTabVisible(false);
    web::TabSheet* shown = Page == 1 ? Page1 : Page == 2 ? Page2 : Page3;
    shown->SetTabVisible(true);
    Pages->SetActivePage(shown);
    btnPrev->SetEnabled(Page > 1);
    btnNext->SetVisible(Page < 3);
    btnFinish->SetVisible(Page == 3);
}

void TSelectNewConnectionForm::NextPage() {
    // Next does nothing on the last page.
    if (PageNo >= 3) return;
    // The toolbar is disabled for the length of the step and enabled again whether or not the page
    // changed.
    Toolbar->SetEnabled(false);
    if (PageNo == 1) {
        // Leaving page 1 sets the new database's administrator, proposes the default server with
        // server authentication, and calls rbWinAuthClick directly to clear the credentials and
        // disable their group for that choice.
        Settings.AdminGroupName = kAdminGroup;
        Settings.AdminUserName = kAdminUser;
        Settings.AdminUserPass = kFirstAdministrator.Password;
        CbSqlServersList->SetText(kDefaultServer);
        rgLogin->SetItemIndex(kLoginServerAuth);
        rbWinAuthClick();
        ShowPage(2);
    } else if (ValidatePage2()) {
        PreparePage3();
        ShowPage(3);
    }
    Toolbar->SetEnabled(true);
}

void TSelectNewConnectionForm::PrevPage() {
    if (PageNo > 1) ShowPage(PageNo - 1);
}

void TSelectNewConnectionForm::rbWinAuthClick() {
    // Any choice other than the user-and-password item counts as server authentication, and such a
    // choice wipes the typed credentials from both the edits and Settings.
    const bool serverAuth = rgLogin->ItemIndex() != kLoginUserPassword;
    Settings.Persist_Security_Info = serverAuth;
    if (serverAuth) {
        eUserName->SetText("");
        ePassword->SetText("");
        Settings.SQLUsr.clear();
        Settings.SQlpasswrd.clear();
    }
    gbUserPassword->SetEnabled(!serverAuth);
}

bool TSelectNewConnectionForm::ValidatePage2() {
    const bool serverAuth = rgLogin->ItemIndex() != kLoginUserPassword;
    // A blank server and a blank user name both show item 3; an empty password is accepted.
    if (IsBlank(CbSqlServersList->Text())) return Fail(3);
    if (!serverAuth && IsBlank(eUserName->Text())) return Fail(3);
    Settings.Persist_Security_Info = serverAuth;
    Settings.ServerName = os::Trim(CbSqlServersList->Text());
    Settings.SQLUsr = serverAuth ? std::string() : os::Trim(eUserName->Text());
    Settings.SQlpasswrd = serverAuth ? std::string() : ePassword->Text();
    // The connection only proves that the login works and is closed at once; page 3 opens its own
    // connections.
    auto conn = Controller().GetSQLADOConnection(Settings.ServerName, Settings.SQLUsr, Settings.SQlpasswrd,
                                                 kMaintenanceDatabase, Settings.Persist_Security_Info);
    // Item 5 for a failed server-authentication login, item 6 for a wrong user name or password.
    if (!conn) return Fail(serverAuth ? 5 : 6);
    conn->close();
    return true;
}

void TSelectNewConnectionForm::PreparePage3() {
    // rbNewDBClick empties xNewDBName, so the default name is filled in after it.
    rgDatabase->SetItemIndex(kNewDatabase);
    rbNewDBClick();
    xNewDBName->SetText(kWizardDefaultDatabase);
    XDBDesc->SetText(kWizardDefaultDatabase);
}

void TSelectNewConnectionForm::rbNewDBClick() {
    // Every change of choice empties all of page 3's inputs except the description.
    xNewDBName->SetText("");
    ExistingSQLDbName->ClearItems();
    ExistingSQLDbName->SetText("");
    for (web::Edit* e : {MigrationDBAccessName, MigrationAccessAdminPassword, MAccessAdminUserName, MigrationSQLDBName})
        e->SetText("");
    const int choice = rgDatabase->ItemIndex();
    gbNewDB_S->SetEnabled(choice == kNewDatabase);
    gbExistedDB->SetEnabled(choice == kExistingDatabase);
    gbMigDB->SetEnabled(choice == kMigrateFile);
    // The list is read from the server again each time "existing" is chosen.
    if (choice == kExistingDatabase) FillDatabaseList();
}

void TSelectNewConnectionForm::FillDatabaseList() {
    ExistingSQLDbName->ClearItems();
    auto conn = Controller().GetSQLADOConnection(Settings.ServerName, Settings.SQLUsr, Settings.SQlpasswrd,
                                                 kMaintenanceDatabase, Settings.Persist_Security_Info);
    // When no connection opens, the list stays empty without a message. A failing query is only
    // logged, and the connection is closed in both cases.
    if (!conn) return;
    try {
        auto rs =
            conn->query("SELECT datname FROM pg_database WHERE datallowconn AND NOT datistemplate ORDER BY datname");
        for (const db::Row& row : rs.rows) ExistingSQLDbName->AddItem(web::BiText(row[0].toString()));
    } catch (const std::exception& e) {
        WriteFailedQueryLog(std::string("Database list: ") + e.what());
    }
    conn->close();
}

bool TSelectNewConnectionForm::FinishPage3() {
    // A blank description is replaced by the default before any branch runs.
    if (IsBlank(XDBDesc->Text())) XDBDesc->SetText(kWizardDefaultDatabase);
    const int choice = rgDatabase->ItemIndex();
    if (choice == kNewDatabase) {
        const std::string name = os::Trim(xNewDBName->Text());
        if (name.empty()) return Fail(9);
        Settings.UseSQLAnotherDBPath = false;
        Settings.Description = XDBDesc->Text();
        Settings.SQLDataPath.clear();
        Settings.SQLLogPath.clear();
        Settings.DatabaseName = name;
        Settings.InitUSerData = true;
        // The new database is created with empty data and log paths, and the controller's result
        // decides the outcome.
        return Controller().CreateNewSQLServerDatabase(name, "", "", Settings.Persist_Security_Info,
                                                       Settings.ServerName, Settings.SQLUsr, Settings.SQlpasswrd,
                                                       Settings);
    }
    if (choice == kExistingDatabase) {
        const std::string name = ExistingSQLDbName->Text();
        if (IsBlank(name)) return Fail(12);
        bool listed = false;
        // Because the combo box is editable, a typed name must equal the English text of a listed
        // entry exactly, letter case included, or item 18 is shown.
        for (const web::BiText& item : ExistingSQLDbName->Items()) listed = listed || item.en == name;
        if (!listed) return Fail(18);
        Settings.Description = XDBDesc->Text();
        Settings.DatabaseName = name;
        auto conn = Controller().GetSQLADOConnection(Settings.ServerName, Settings.SQLUsr, Settings.SQlpasswrd, name,
                                                     Settings.Persist_Security_Info);
        // A connection to the chosen database that fails to open shows item 19. An opened
        // connection is used by ValidateApplicationDatabase and then closed.
        if (!conn) return Fail(19);
        Controller().ValidateApplicationDatabase(*conn);
        conn->close();
        return true;
    }
    if (choice == kMigrateFile) return FinishMigration();
    // Any other choice passes, leaving Settings as it was.
    return true;
}

bool TSelectNewConnectionForm::FinishMigration() {
    const std::string file = os::Trim(MigrationDBAccessName->Text());
    // A blank file name shows item 20, and a ticked admin box with a blank name shows item 10.
    if (file.empty()) return Fail(20);
    if (cbAdimUsername->Checked() && IsBlank(MAccessAdminUserName->Text())) return Fail(10);
    // Only a file of the data folder is read: a name, never a path elsewhere on the server.
    const std::string path = Settings.DataFolder + file;
    // Rejects names holding a separator, "." and "..", and anything that is not an existing
    // regular file, all with item 13.
    if (file.find_first_of("/\\") != std::string::npos || file == "." || file == ".." ||
        !std::filesystem::is_regular_file(path))
        return Fail(13);
    const std::string adminName =
        cbAdimUsername->Checked() ? os::Trim(MAccessAdminUserName->Text()) : std::string(kFirstAdministrator.UserName);
    bool found = false;
    const bool matches =
        AppAdminPasswordMatches(Controller(), path, adminName, MigrationAccessAdminPassword->Text(), found);
    // An unknown administrator (22) is reported before a wrong password (21), and the target name
    // is checked only after both.
    if (!found) return Fail(22);
    if (!matches) return Fail(21);
    const std::string name = os::Trim(MigrationSQLDBName->Text());
    if (name.empty()) return Fail(9);
    Settings.Description = XDBDesc->Text();
    Settings.SQLDataPath.clear();
    Settings.SQLLogPath.clear();
    Settings.DatabaseName = name;
    Settings.UseSQLAnotherDBPath = false;
    // Routes migration log lines to the log, messages to this form, and notices to information
    // dialogs.
    TMigrationSink sink{[](const std::string& line) { WriteLog(line); },
                        [this](const std::string& text) { ShowMsgOn(this, text); },
                        [](const std::string& text) { web::MessageDlg(text, web::MessageKind::Info); }};
    // The migration's own result decides whether Finish goes on to store the connection.
    return MigrateAccessToSQL(Controller(), sink, name, Settings.Persist_Security_Info, Settings.ServerName,
                              Settings.SQLUsr, Settings.SQlpasswrd, path, Settings.DataFolder, Settings);
}

void TSelectNewConnectionForm::btnFinishClick() {
    // Finish acts only on page 3 and only when the chosen action succeeded; otherwise the wizard
    // stays open.
    if (PageNo != 3 || !FinishPage3()) return;
    // With no database name, the wizard closes with OK and nothing is stored.
    if (Settings.DatabaseName.empty()) {
        SetModalResult(web::mrOk);
        return;
    }
    // A connection that could not be stored would be lost without a word: say so and stay.
    if (!Settings.SaveDBSettings()) {
        ShowMsgOn(this, LangText("تعذر حفظ إعدادات الاتصال فى الملف ", "The connection could not be stored in ") +
                            Settings.DatabaseIniFile());
        return;
    }
    // The ini DataSource is written only once the connection settings have been stored.
    WriteIniValue("Connection", "DataSource", Settings.DatabaseName);
    SetModalResult(web::mrOk);
}

void ShowSelectNewConnection() {
    web::Session* s = web::CurrentSession();
    // Without a current session nothing is shown.
    if (!s) return;
    auto& f = s->GetForm<TSelectNewConnectionForm>();
    f.ShowPage(1);  // the fields keep what was typed last time
    f.ShowModal();
}
