#pragma once
// The main form's four menus as a table: each item's name, English and Arabic caption, and
// what a click does: open a screen through its opener (Screen_Openers.h), or one of the main
// form's own actions.
#include <span>

enum class TMainMenuAction {
    OpenScreen,     // the opener of ScreenKey; nothing while that screen has no opener
    ChangeUser,     // restart the session: a new login is needed
    About,          // the About box, modal
    ArrangeByNo,    // floor plan arranged by table number
    ArrangeByType,  // floor plan arranged by table type
    Nothing,        // an item kept for its caption only
    SubMenu,        // holds the items whose Parent names it
    EndProgram,     // an administrator ends the server after a question; anyone else, the session
};

struct TMainMenuEntry {
    const char* Menu;  // pmSetupData, pmOperation, pmReports, MenuSettings
    const char* Name;  // the item's component name
    const char* English;
    const char* Arabic;
    TMainMenuAction Action;
    const char* ScreenKey;  // OpenScreen only
    const char* Parent;     // the sub-menu item holding this one, or nullptr
    bool Visible;
    const char* ShortCut;  // or nullptr
};

// Every item in menu order.
std::span<const TMainMenuEntry> MainMenuEntries();

// The menu buttons of the toolbar: component name, captions, the menu each drops down.
struct TMainMenuButton {
    const char* Name;
    const char* English;
    const char* Arabic;
    const char* Menu;
};
std::span<const TMainMenuButton> MainMenuButtons();
