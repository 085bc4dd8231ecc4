/*
 * Pure rules behind the floor plan: where a dragged or dropped tile lands, how tiles are laid out
 * in rows, what the hint panel shows and where it goes, and which table menu items are enabled.
 * PerformTableMenuItem and DeleteTableRows are the only functions that touch the database. Each
 * reads the tile again through RecomputeTile before deciding anything, and stores its writes
 * through Db.Whole so they are kept or dropped together. The other functions take plain values and
 * return positions, flags or text.
 */
#include "restaurant/Master_Layout_Rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kClampMargin = 5;
constexpr int kArrangeStart = 4;
constexpr int kArrangeGap = 4;

// An amount with two decimals, or more when the amount has them (nothing is hidden).
std::string AmountText(db::Money m) {
    // Rounds to two decimals and parses that text back; if the result no longer equals the amount,
    // the full text is used instead. So 12.5 shows as "12.50", while an amount with a third
    // decimal keeps every digit.
    std::string two = m.toFixed(2);
    return db::Money::fromText(two) == m ? two : m.toString();
}

const std::string& Pick(bool Arabic, const std::string& a, const std::string& e) { return Arabic ? a : e; }

}  // namespace

int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

TPoint CaptionLabelPosition(int TileLeft, int TileTop, int LabelWidth) {
    // Puts the label's centre under the tile's centre, 2 px below the tile. A label width of 41
    // halves to 20.5, which rounds to 20.
    return {TileLeft + RoundHalfEven(kTileSize / 2.0) - RoundHalfEven(LabelWidth / 2.0), TileTop + kTileSize + 2};
}

TPoint SnapDraggedTile(TPoint TileCorner, TPoint Pointer, TPoint PointerDown) {
    // Integer division truncates toward zero. A non-negative sum snaps down to a multiple of
    // kDragGrid, and a negative sum snaps up toward zero.
    return {(TileCorner.X + Pointer.X - PointerDown.X) / kDragGrid * kDragGrid,
            (TileCorner.Y + Pointer.Y - PointerDown.Y) / kDragGrid * kDragGrid};
}

// The right and bottom checks run after the margin checks. In a frame narrower than the margin
// plus the box, the right-edge rule wins and can leave the corner under 5.
TPoint ClampDroppedTile(TPoint Corner, int FrameWidth, int FrameHeight) {
    if (Corner.X < kClampMargin) Corner.X = kClampMargin;
    if (Corner.Y < kClampMargin) Corner.Y = kClampMargin;
    if (Corner.X + kSelectionBoxWidth > FrameWidth) Corner.X = FrameWidth - kSelectionBoxWidth;
    if (Corner.Y + kSelectionBoxHeight > FrameHeight) Corner.Y = FrameHeight - kSelectionBoxHeight;
    return Corner;
}

// Places items left to right in rows that start at (4,4), with each row one box height plus 4
// below the last. For a label wider than the box, half of the extra width is added on each side.
// Example: a label 10 wider than the box gets overhang 5, so its corner sits at 9 and the next x
// is 14 plus the box width.
std::vector<TPoint> ArrangePositions(const std::vector<TArrangeItem>& Items, int FrameWidth, bool ByKey) {
    std::vector<TPoint> corners;
    corners.reserve(Items.size());
    int x = kArrangeStart, y = kArrangeStart;
    const int rowStep = kSelectionBoxHeight + kArrangeGap;
    // Starts from the first item's key, so the first item never opens a new row.
    std::string key = Items.empty() ? std::string() : Items.front().Key;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TArrangeItem& item = Items[i];
        if (ByKey && item.Key != key) {
            x = kArrangeStart;
            y += rowStep;
            key = item.Key;
        }
        const int overhang =
            item.LabelWidth > kSelectionBoxWidth ? RoundHalfEven((item.LabelWidth - kSelectionBoxWidth) / 2.0) : 0;
        x += overhang;
        corners.push_back({x, y});
        x += overhang > 0 ? overhang + kSelectionBoxWidth : kArrangeGap + kSelectionBoxWidth;
        // Wraps before the next item would pass FrameWidth, judged by the wider of its box and its
        // label.
        if (i + 1 < Items.size() && x + std::max(kSelectionBoxWidth, Items[i + 1].LabelWidth) > FrameWidth) {
            x = kArrangeStart;
            y += rowStep;
        }
    }
    return corners;
}

// Returns a permutation of indices and leaves Tiles untouched. It sorts by type name in the chosen
// language, compared bytewise, then by unit id. stable_sort keeps equal items in their input
// order.
std::vector<std::size_t> ArrangeOrderByType(const std::vector<const TTileState*>& Tiles, bool Arabic) {
    std::vector<std::size_t> order(Tiles.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const StaticInfoRec &x = Tiles[a]->TileStaticInfo, &y = Tiles[b]->TileStaticInfo;
        const std::string &nx = Pick(Arabic, x.UnitType_Name_A, x.UnitType_Name_E),
                          &ny = Pick(Arabic, y.UnitType_Name_A, y.UnitType_Name_E);
        if (nx != ny) return nx < ny;
        return Tiles[a]->TileUnitId < Tiles[b]->TileUnitId;
    });
    return order;
}

THintContent FillHint(const TTileState& Tile, bool Arabic) {
    THintContent h;
    const StaticInfoRec& info = Tile.TileStaticInfo;
    const StatusInfoRec& s = Tile.TileStatus;
    h.Title = Pick(Arabic, info.Table_Title_A, info.Table_Title_E);
    h.SeatCount = std::to_string(info.Seat_Count);
    const TStatusTexts& t = s.Texts;
    h.Lines = {Pick(Arabic, t[Status_Hint_1_a], t[Status_Hint_1_e]),
               Pick(Arabic, t[Status_Hint_2_a], t[Status_Hint_2_e]),
               Pick(Arabic, t[Status_Hint_3_a], t[Status_Hint_3_e])};
    const TBill& bill = Tile.TileBill;
    h.BillID = std::to_string(bill.Bill_id);
    h.TotalCost = AmountText(bill.Total_Cost);
    h.Credits = AmountText(bill.Credits);
    h.Dues = AmountText(bill.Dues);

    // The height starts at full and loses each hidden part. For a busy table with no title and one
    // empty line, it is kHintPanelHeight minus kHintTitleHeight, kHintTableBoxHeight and
    // kHintLineHeight.
    h.Height = kHintPanelHeight;
    h.ShowTitle = !h.Title.empty();
    if (!h.ShowTitle) h.Height -= kHintTitleHeight;
    h.ShowBillBox = s.Status_ID == kStatusBusy;
    h.ShowTableBox = !h.ShowBillBox;
    h.Height -= h.ShowBillBox ? kHintTableBoxHeight : kHintBillBoxHeight;
    for (int i = 0; i < 3; ++i) {
        h.ShowLine[i] = !h.Lines[i].empty();
        if (!h.ShowLine[i]) h.Height -= kHintLineHeight;
    }
    return h;
}

TPoint PlaceHint(TPoint TileCorner, int PanelWidth, int PanelHeight, int FrameWidth, int FrameClientHeight) {
    TPoint p;
    // A tile in the left half gets the panel on its right; otherwise the panel's right edge meets
    // the tile's left. With a frame width of 800, a tile at X=300 puts the panel at 300+kTileSize,
    // and one at X=500 puts it at 500-PanelWidth.
    p.X = TileCorner.X < RoundHalfEven(FrameWidth / 2.0) ? TileCorner.X + kTileSize : TileCorner.X - PanelWidth;
    p.Y = TileCorner.Y < RoundHalfEven(FrameClientHeight / 2.0) ? TileCorner.Y + kTileSize : TileCorner.Y - PanelHeight;
    return p;
}

const std::array<TTableMenuRow, kTableMenuItemCount>& TableMenuRows() {
    // Rows are in enum order, because TableMenuEnabling and callers index this array by the item's
    // value.
    static const std::array<TTableMenuRow, kTableMenuItemCount> rows{{
        {TTableMenuItem::RestBill, "opRestBill", "Resturant Bill", "فاتورة مطعم", true},
        {TTableMenuItem::OpenBill, "opOpenBill", "Edit Bill", "تعديل الفاتورة", false},
        {TTableMenuItem::CloseBill, "opCloseBill", "Bill Closed", "إغلاق الفاتورة", false},
        {TTableMenuItem::Payments, "opPayments", "Payment", "سداد", false},
        {TTableMenuItem::Paid, "opPaid", "Paid", "تم السداد", true},
        {TTableMenuItem::ChangeToFree, "opChangeToFree", "Change to Free", "تحويل إلى متاح", false},
        {TTableMenuItem::ChangeToPreparing, "opChangeToPreparing", "Change to Preparing", "تحويل إلى التجهيز", true},
        {TTableMenuItem::Edit, "opEdit", "Edit Table", "تعديل الطاولة", false},
        {TTableMenuItem::Delete, "opDelete", "Delete Table", "حذف الطاولة", false},
    }};
    return rows;
}

bool TableMenuItemEnabled(const TTileState& Tile, TTableMenuItem Item) {
    const int status = Tile.TileStatus.Status_ID;
    const TBill& bill = Tile.TileBill;
    const bool freeOrPreparing = status == kStatusFree || status == kStatusPreparing;
    switch (Item) {
        case TTableMenuItem::RestBill: return status == kStatusFree;
        case TTableMenuItem::OpenBill: return status == kStatusBusy;
        case TTableMenuItem::CloseBill: return status == kStatusBusy && !bill.IsClosed;
        // Any non-zero dues enables Payments, whether positive or negative.
        case TTableMenuItem::Payments: return status == kStatusBusy && bill.Dues != db::Money();
        case TTableMenuItem::Paid: return status == kStatusBusy && !bill.Paid;
        case TTableMenuItem::ChangeToFree: return status == kStatusPreparing;
        case TTableMenuItem::ChangeToPreparing: return freeOrPreparing;
        case TTableMenuItem::Edit: return freeOrPreparing;
        case TTableMenuItem::Delete: return freeOrPreparing;
    }
    return false;
}

std::array<bool, kTableMenuItemCount> TableMenuEnabling(const TTileState& Tile) {
    std::array<bool, kTableMenuItemCount> enabled{};
    // Assumes the enum values run 0 to kTableMenuItemCount-1 in row order.
    for (int i = 0; i < kTableMenuItemCount; ++i)
        enabled[i] = TableMenuItemEnabled(Tile, static_cast<TTableMenuItem>(i));
    return enabled;
}

TTableAction PerformTableMenuItem(const TTableDb& Db, TTileState& Tile, TTableMenuItem Item) {
    // Decides from the table's stored state, not from what the tile showed when the menu opened. A
    // restaurant bill asked for on a table that is now busy opens its taken bill instead.
    RecomputeTile(Db, Tile);
    if (Item == TTableMenuItem::RestBill && TableMenuItemEnabled(Tile, TTableMenuItem::OpenBill))
        return TTableAction::OpenTakenBill;
    if (!TableMenuItemEnabled(Tile, Item)) return TTableAction::Nothing;
    const std::string bill = std::to_string(Tile.TileBill.Bill_id);
    const std::string unit = UnitsKeyCondition(Tile.TileUnitId);
    // An action's writes and the table's new state are stored together (one commit, one turn
    // at the write lock); when one of them fails, none is kept and the tile is read again.
    auto whole = [&](std::vector<std::string> statements) {
        const bool done = Db.Whole([&] {
            for (const std::string& sql : statements)
                if (!Db.Run(sql)) return false;
            RecomputeTile(Db, Tile);
            return true;
        });
        if (done) return TTableAction::Refreshed;
        // After a refused commit, the tile is read again so it shows what is actually stored.
        RecomputeTile(Db, Tile);
        return TTableAction::NotStored;
    };
    switch (Item) {
        case TTableMenuItem::RestBill:
        case TTableMenuItem::OpenBill: return TTableAction::OpenBill;
        case TTableMenuItem::CloseBill: return whole({"Update Bill Set IsClosed = 1 Where Bill_ID = " + bill});
        case TTableMenuItem::Payments:
            // Positive dues are collected and negative dues are paid out. Zero cannot reach this
            // line, because such a tile is disabled above.
            return Tile.TileBill.Dues > db::Money() ? TTableAction::CollectVoucher : TTableAction::OutlayVoucher;
        case TTableMenuItem::Paid:
            // The item can be enabled and still do nothing until the bill is closed and its dues
            // are zero. Settling writes status 1, the same value ChangeToPreparing writes.
            if (!Tile.TileBill.IsClosed || Tile.TileBill.Dues != db::Money()) return TTableAction::Nothing;
            return whole({"Update Bill Set Paid = 1 Where Bill_ID = " + bill,
                          "Update Units Set Status_id = 1, Bill_id = 0 Where " + unit});
        case TTableMenuItem::ChangeToFree:
        case TTableMenuItem::ChangeToPreparing:
            return whole({std::string("Update Units Set Status_id = ") +
                          (Item == TTableMenuItem::ChangeToFree ? "0" : "1") + " Where " + unit});
        case TTableMenuItem::Edit: return TTableAction::EditTable;
        case TTableMenuItem::Delete: return TTableAction::ConfirmDelete;
    }
    return TTableAction::Nothing;
}

TTableDeletion DeleteTableRows(const TTableDb& Db, TTileState& Tile) {
    RecomputeTile(Db, Tile);
    // Re-checks Delete against the stored state, so a table that became busy since the menu opened
    // is refused.
    if (!TableMenuItemEnabled(Tile, TTableMenuItem::Delete)) return TTableDeletion::Refused;
    const bool done = Db.Whole([&] {
        // && stops at the first failed statement, and Whole then keeps neither delete. Unlike the
        // menu actions, the tile is not read again here on failure.
        return Db.Run("Delete From Units Where " + UnitsKeyCondition(Tile.TileUnitId)) &&
               Db.Run("Delete From CurrentUnitsInfo Where Unit_id = " + std::to_string(Tile.TileUnitId));
    });
    return done ? TTableDeletion::Deleted : TTableDeletion::NotStored;
}
