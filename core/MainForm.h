#pragma once
// The page every browser session shows. Its first show connects the session to the database,
// upgrades the schema and loads the global settings; it shows the firm's name and contact
// lines, the language switch and the login button. After a login it shows the toolbar with the
// four menus, the table finder, the floor-plan lock and the exit image, and hosts the floor
// plan (a frame of a higher layer, reached through TFloorPlan) in its scroll box. It is the
// default owner of message boxes and the entry of every screen through its menus.
#include <map>
#include <string>

#include "complib/T60_Classes.h"
#include "core/FloorPlan_Host.h"
#include "core/Form_Components.h"
#include "core/MainForm_Menus.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/Menus.h"
#include "platform/web/StdControls.h"
#include "platform/web/Timer.h"

class TMainForm : public web::Form, public TFormComponents {
public:
    TMainForm();

    web::Panel* UniPanel3;
    web::Image* ImgLogo;
    web::Label* xappName;
    web::SpeedButton* UniSpeedButton1;  // language switch
    web::Button* btnLogin;
    web::Label* xLogedin;
    web::Label* xFirmName;
    web::Panel* PF1;                                  // toolbar, hidden until a login succeeds
    std::map<std::string, web::Button*> MenuButtons;  // btnc_Setupdata ... by name
    web::Edit* edUnit;
    web::Button* btnFind;
    web::Button* btnLock;
    web::Button* btnUnlock;
    web::Button* btnRefresh;
    web::Image* UniImage1;          // ends the program
    web::ScrollBox* UniScrollBox1;  // hosts the floor plan
    web::HtmlFrame* UniHTMLFrame1;
    web::Panel* UniPanel5;
    web::Label* xFirmName2;
    web::Label* Adress;
    web::Label* Phone;
    web::Label* Fax;
    web::ComboBox* ThemeComboBox;
    // Tries the database again while it is full at the moment (see LoadGlobalSettings).
    web::Timer* DatabaseRetry;
    std::map<std::string, web::PopupMenu*> Menus;  // pmSetupData, pmOperation, pmReports, MenuSettings
    std::map<std::string, web::MenuItem*> MenuItems;
    Tx60MsgHolder Fx;

    // The handler of every menu item and of btnLock, btnUnlock and btnFind.
    void MenueClick(web::Control& Sender);
    void MakeLogin();
    void OnLoginClosed(int ModalResult);
    void LoadFloorPlan();
    void FillThemes();
    void ApplyLanguage();
    void ShowLockButtons();

    // The floor-plan delegations. Without a floor plan they load it and answer nothing.
    TVelaTable* FindTableById(int UnitId);
    void RefreshOrAddTable(const db::Variant& UnitId);
    void ArrangeTables(int Mode);
    void SelectTable(TVelaTable* Tile);
    TVelaTable* FindTableByText(const std::string& Text);
    // The hosted floor plan, or nullptr.
    TFloorPlan* FloorPlan() const;

private:
    void UniFormCreate();
    void UniFormShow();
    // The global settings and the firm labels; the page holds the connection only while it
    // reads them, and tries again by the timer while the database is full.
    void LoadGlobalSettings();
    void BuildMenus();
    void SwitchLanguage();
    void FindTable();
    void SetLock(bool Locked);
    // Ends this session: the browser reloads at the login.
    void ChangeCurrentUser();
    void EndProgram();
    void ShowFirmLabels();
    // The hosted floor plan; without one it is loaded and nullptr answered.
    TFloorPlan* FloorPlanOrLoad();

    bool loadingFloorPlan_ = false;
    bool firstShowDone_ = false;
};

// The session's main form (nullptr outside a session).
TMainForm* GetMainForm();
