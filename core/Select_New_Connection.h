#pragma once
// The connection wizard: three pages (engine, server and login, database) that create a new
// server database or choose an existing one, then store the connection in Database.ini and
// make it the program's data source. The session that opened it stays unconnected; the new
// connection is used from the next browser session. The wizard offers the PostgreSQL server
// engine only: the embedded SQLite database of a new installation is made at start.
#include <memory>
#include <string>

#include "complib/T60_Classes.h"
#include "core/DBConnectionModule.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class PageControl;
class Panel;
class RadioGroup;
class TabSheet;
}  // namespace web

class TSelectNewConnectionForm : public web::Form, public TFormComponents {
public:
    TSelectNewConnectionForm();
    ~TSelectNewConnectionForm() override;

    // Choices of the radio groups.
    enum { kLoginServerAuth = 0, kLoginUserPassword = 1 };
    enum { kNewDatabase = 0, kExistingDatabase = 1, kMigrateFile = 2 };

    web::Panel* Toolbar;
    web::Button *btnCancel, *btnPrev, *btnNext, *btnFinish;
    web::PageControl* Pages;
    web::TabSheet *Page1, *Page2, *Page3;
    // Page 1: the engine.
    web::RadioGroup* rgEngine;
    // Page 2: the server and its login.
    web::Label* lServerName;
    web::Edit* CbSqlServersList;
    web::RadioGroup* rgLogin;
    web::Panel* gbUserPassword;
    web::Label *lUsername, *lPassword;
    web::Edit *eUserName, *ePassword;
    // Page 3: the database.
    web::RadioGroup* rgDatabase;
    web::Panel *gbNewDB_S, *gbExistedDB, *gbMigDB;
    web::Label *NewDBName_S, *ExistedDB_S, *DBDesc_S, *MigDBPath, *MigPassword, *MigDBName_S;
    web::Edit* xNewDBName;
    web::ComboBox* ExistingSQLDbName;
    web::Edit* XDBDesc;
    // Migration: the old database file (a file name in the data folder), its administrator's
    // password and, when the box is ticked, name, and the new database's name.
    web::Edit *MigrationDBAccessName, *MigrationAccessAdminPassword, *MAccessAdminUserName, *MigrationSQLDBName;
    web::CheckBox* cbAdimUsername;

    Tx60MsgHolder DBDQLFx;

    int PageNo = 1;
    TMMConnectionSettings Settings;

    // Shows one page (1 to 3) with its buttons; every opening starts at page 1.
    void ShowPage(int Page);
    void NextPage();
    void PrevPage();
    // Validates page 3, creates or checks the database; true when the connection can be stored.
    bool FinishPage3();
    // Finish: FinishPage3, then the connection is stored and the wizard closes with OK.
    void btnFinishClick();
    void rbWinAuthClick();
    void rbNewDBClick();
    void FillDatabaseList();

private:
    void UniFormCreate();
    bool ValidatePage2();
    void PreparePage3();
    bool Fail(int MessageItem);
    bool FinishMigration();
    TKRZAdoConnection& Controller();

    std::unique_ptr<TKRZAdoConnection> controller_;
};

// The name a new database gets unless the user types another.
inline constexpr const char* kWizardDefaultDatabase = "KelmoryDB";

// Shows the session's wizard modally (no right is asked: it runs before anyone logs in).
void ShowSelectNewConnection();
