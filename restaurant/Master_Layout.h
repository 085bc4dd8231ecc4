#pragma once
// TMasterLayout: the floor plan, a frame holding one tile per table with a selection frame,
// a hint panel beside the selected tile and the tiles' popup menu. It loads under the
// user's recalculation lock (full recalculation or from the shared cache), lets the user
// select, drag and arrange tiles and act on a table through the menu.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/FloorPlan_Host.h"
#include "platform/web/Frame.h"
#include "platform/web/Menus.h"
#include "platform/web/StdControls.h"
#include "platform/web/Timer.h"
#include "restaurant/Master_Layout_Rules.h"
#include "restaurant/Vela_Table.h"

class TMasterLayout : public web::Frame, public TFloorPlan {
public:
    explicit TMasterLayout(web::Control* Parent);

    // --- what the main form reaches ---
    void InitLayout(int Width, int Height) override;
    void LoadLayout() override;
    TVelaTable* FindTableById(int UnitId) override;
    TVelaTable* FindTableByText(const std::string& Text) override;
    void SelectTable(TVelaTable* Tile) override;
    void RefreshOrAddTable(const db::Variant& UnitId) override;
    void ArrangeTables(int Mode) override;
    void SyncDragGrid() override;

    // --- loading ---
    void RecalcAllTables();
    void LoadLayoutTables();
    TVelaTable* CreateTableTile(const std::string& UnitIdText, bool Append);
    void FitToMainForm();
    void RefreshTable(int UnitId);

    // --- pointer and menu handlers ---
    void FormMouseDown(TVelaTable& Tile, TMouseButton Button, int X, int Y);
    void FormMouseMove(TVelaTable* Tile, int X, int Y);
    // The pointer came over a tile (nullptr: over the plan outside any tile).
    void HoverTile(TVelaTable* Tile);
    void FormMouseUp(TVelaTable& Tile, TMouseButton Button);
    void Table_DoubleClick();
    void BoxEndDrag(int Left, int Top);
    void HinTUniPanelMouseLeave();
    void Menu_Click(TTableMenuItem Item);
    void UpdateMenuState();

    // --- hint ---
    void ShowTableHint(TVelaTable& Tile);
    void HideHint();

    // Takes the table's tile off the plan; with DeleteRows its rows are deleted first (after
    // the Delete right and, with Ask, a Yes to the question).
    void DeleteTable(const std::string& UnitIdText, bool Ask, bool DeleteRows);

    // Components.
    // Ticks while the database cannot be reached: each tick loads the plan again, until it loads.
    web::Timer* ReloadTimer;
    web::Image* Box;
    web::ProgressBar* UniProgressBar1;
    web::Panel* HinTUniPanel;
    TVelaTable* HintTile;
    std::array<web::Label*, 3> lblStatusText;
    web::Panel* RenTUniPanel;
    web::Label *lblBillID, *lblTotalCost, *lblCredits, *lblDues;
    web::Panel* UniTUniPanel;
    web::Label *lblTableTitle, *lblSeatCount;
    web::PopupMenu* opMenu;
    std::array<web::MenuItem*, kTableMenuItemCount> MenuItems{};

    // State.
    bool Dragging = false;
    bool IgnoreNextMouseDown = false;
    int MouseDownX = 0, MouseDownY = 0;
    TVelaTable* SelectedTile = nullptr;
    std::vector<TVelaTable*> Tiles;

private:
    TTableDb Db() const;
    bool Arabic() const;
    std::string Fx(int Item) const;
    void ShowError(const std::string& Text);
    // A table's statements the database refused: the project's text for the failure.
    void ShowNotStored(const TTableDb& Db);
    // The plan's database access, with no failure kept from before.
    TTableDb FreshDb() const;
    // Stores the tiles' new places together; when the database refuses them, the tiles keep
    // their stored places and the user is told.
    bool StorePositions(const std::vector<TVelaTable*>& Moved, const std::vector<TPoint>& To);
    // The plan's load failed because the database cannot be reached: told once, then tried
    // again by ReloadTimer until it loads.
    void WaitForDatabase();
    void ClearTiles();
    bool DesktopLocked() const;
    // One tile per table of the room in table-number order, each loaded by LoadTileState.
    void BuildTiles(const TTableRoom& Room, const std::function<void(TVelaTable&)>& LoadTileState);
    void RemoveTile(TVelaTable* Tile);
    void FreeRetiredTiles();
    void MoveBoxTo(int Left, int Top);
    void MoveTileTo(TVelaTable& Tile, int Left, int Top);
    void DropSelectedTile(int Left, int Top);
    void PopupMenuAt(TVelaTable& Tile);
    void ClearHint();
    void FillHintPanel();
    // The hint's tile takes Source's state (none: cleared) and is drawn again.
    void ShowOnHintTile(const TTileState* Source);
    void PlaceHintPanel();
    // A tile's handlers find the tile as the event's sender: one set for every tile of the plan.
    web::PointerHandlers tilePointer_;
    web::NotifyEvent tileDblClick_;
    void MakeTileHandlers();
    int tileSeq_ = 0;
    std::vector<TVelaTable*> retired_;  // taken off the plan, freed at the next removal or rebuild
};

// Registers the frame class under the name the main form creates it by.
void RegisterMasterLayoutFrame();
