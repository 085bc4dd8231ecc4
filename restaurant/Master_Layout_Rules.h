#pragma once
// The floor plan's rules that do not depend on the page: the grid a dragged tile snaps to,
// the bounds it is kept in, the arrangement of all tiles, the contents and height of the
// hint panel, the table menu's enabling and the database effect of its actions.
#include <array>
#include <string>
#include <vector>

#include "restaurant/Table_State.h"

inline constexpr int kTileSize = 48;
inline constexpr int kSelectionBoxWidth = 84;
inline constexpr int kSelectionBoxHeight = 93;
inline constexpr int kDragGrid = 24;

// Halves go to the even neighbour, as the plan's placement rounds.
int RoundHalfEven(double Value);

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Where a caption label of LabelWidth stands under a tile at (Left, Top).
TPoint CaptionLabelPosition(int TileLeft, int TileTop, int LabelWidth);
// The tile's new corner while dragged: moved by the pointer's travel and snapped to the grid
// (truncating toward zero).
TPoint SnapDraggedTile(TPoint TileCorner, TPoint Pointer, TPoint PointerDown);
// Keeps a dropped tile inside the frame: at least 5 from the top and left, and the selection
// box inside the right and bottom edges.
TPoint ClampDroppedTile(TPoint Corner, int FrameWidth, int FrameHeight);

struct TArrangeItem {
    int LabelWidth = 0;
    std::string Key;  // tiles of one key share a row in the arrangement by type
};
// Corners of the tiles in the given order, row after row inside FrameWidth. ByKey starts a
// new row whenever the key changes (the caller sorts by key first).
std::vector<TPoint> ArrangePositions(const std::vector<TArrangeItem>& Items, int FrameWidth, bool ByKey);
// The order of the arrangement by table type: by type name, then by table number (stable).
std::vector<std::size_t> ArrangeOrderByType(const std::vector<const TTileState*>& Tiles, bool Arabic);

// The hint panel: texts in the session's language and which parts show.
inline constexpr int kHintTileHeight = 80;  // the tile and its caption at the top
inline constexpr int kHintPanelHeight = 344;
inline constexpr int kHintTitleHeight = 24;
inline constexpr int kHintLineHeight = 24;
inline constexpr int kHintBillBoxHeight = 104;
inline constexpr int kHintTableBoxHeight = 56;
inline constexpr int kHintPanelWidth = 200;

struct THintContent {
    std::string Title;
    std::string SeatCount;
    std::array<std::string, 3> Lines;
    std::string BillID, TotalCost, Credits, Dues;
    bool ShowTitle = false;
    bool ShowBillBox = false;   // busy tables show their bill
    bool ShowTableBox = false;  // every other status shows the table's type and seats
    std::array<bool, 3> ShowLine{};
    int Height = kHintPanelHeight;
};
THintContent FillHint(const TTileState& Tile, bool Arabic);
// The panel's corner beside a tile: right of or left of it, below or above it, by the half of
// the frame the tile stands in.
TPoint PlaceHint(TPoint TileCorner, int PanelWidth, int PanelHeight, int FrameWidth, int FrameClientHeight);

enum class TTableMenuItem {
    RestBill,
    OpenBill,
    CloseBill,
    Payments,
    Paid,
    ChangeToFree,
    ChangeToPreparing,
    Edit,
    Delete,
};
inline constexpr int kTableMenuItemCount = 9;

struct TTableMenuRow {
    TTableMenuItem Item;
    const char* Name;
    const char* CaptionE;
    const char* CaptionA;
    bool SeparatorAfter;
};
const std::array<TTableMenuRow, kTableMenuItemCount>& TableMenuRows();

// Which items the table menu enables for a tile in its refreshed state.
std::array<bool, kTableMenuItemCount> TableMenuEnabling(const TTileState& Tile);
bool TableMenuItemEnabled(const TTileState& Tile, TTableMenuItem Item);

// What the page must do after an item acted on the database.
enum class TTableAction {
    Nothing,         // disabled item, or "Paid" on a bill not closed or with dues
    Refreshed,       // statements run and the tile recomputed
    NotStored,       // a statement failed: none is kept, and the tile shows what is stored
    OpenBill,        // the table bill form for the tile
    OpenTakenBill,   // "Resturant Bill" on a table another user has just opened a bill on: that bill
    CollectVoucher,  // a collecting voucher for the tile's bill
    OutlayVoucher,   // an outlay voucher for the tile's bill
    EditTable,       // the tables list on this table
    ConfirmDelete,   // ask, then DeleteTableRows
};
// Recomputes the tile, then performs the item when it is enabled for the state found ("Resturant
// Bill" on a table found busy opens the bill found).
TTableAction PerformTableMenuItem(const TTableDb& Db, TTileState& Tile, TTableMenuItem Item);
enum class TTableDeletion { Refused, Deleted, NotStored };
// Deletes the table's Units and CurrentUnitsInfo rows together when the table may still be
// deleted (its recomputed status is free or preparing).
TTableDeletion DeleteTableRows(const TTableDb& Db, TTileState& Tile);
