/*
 * Keeps a floor-plan tile in step with the database. It loads static data and the position from
 * the room, computes status and bill figures, and publishes them to the shared CurrentUnitsInfo
 * row. When another session changes that row, it refreshes the tile from it. The public entry
 * points build a one-table TTableRoom and pass it to the From variants, which a whole-room load
 * can call with one shared room. Status texts are interned, so equal sets share one stored copy.
 * Comparisons with the cache row decide whether a publish or a reload is needed.
 */
#include "restaurant/Table_State.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <set>
#include <unordered_set>

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"

namespace {

// StatusText indexes this table by status id, so the row order fixes which id means Normal, NA and
// Busy.
const TStatusText kStatuses[] = {
    {"Normal", "متاح", "Available"},
    {"NA", "تحت الصيانة", "Maintenance"},
    {"Busy", "مشغول", "Busy"},
};

std::string Num(int v) { return std::to_string(v); }

void ApplyStatusTexts(StatusInfoRec& s, const TStatusText* t) {
    TStatusTextSet texts;
    // A null text leaves every field empty. The second and third hints are always empty here.
    if (t) {
        texts[Status_Name_a] = t->NameA;
        texts[Status_Name_e] = t->NameE;
        texts[Status_Hint_1_a] = std::string("الحالة : ") + t->NameA;
        texts[Status_Hint_1_e] = std::string("Status : ") + t->NameE;
    }
    s.Texts.Assign(texts);
}

// Static data, status of Units, icon number and bill from the room's rows of the tile.
void ReadTableRow(TTileState& Tile, const TTableRoom& Room, const TRoomRow& unit) {
    StaticInfoRec& info = Tile.TileStaticInfo;
    info.Table_Title_A.clear();
    info.Table_Title_E.clear();
    // The unit number comes back from the row's text; the title strings are cleared because
    // nothing here fills them.
    info.Unit_id = TableNumberFromText(unit.Text("Unit_id"));
    info.Bill_id = unit.Int("Bill_id", 0);
    info.UnitType_Name_A = unit.Text("UnitType_Name_A");
    info.UnitType_Name_E = unit.Text("UnitType_Name_E");
    info.Seat_Count = unit.Int("Seat_Count", 0);
    // A missing or Null Status_ID gives -1, which StatusText rejects, so ComputeTileStatusFrom
    // then leaves status and figures as they were.
    Tile.TileStatus.DBStatus_ID = unit.Int("Status_ID", -1);
    // A Null Bill_id looks up bill -1, which matches no open bill, so ReadBillRow gets the static
    // empty result set.
    const int billId = unit.Value("Bill_id").isNull() ? -1 : info.Bill_id;
    static const db::Recordset kNoRow;
    TRoomRow bill = Room.Bill(billId);
    Tile.TileBill.ReadBillRow(bill.Found() ? *bill.Rs : kNoRow, bill.Row, billId);
}

TRoomRow FirstRow(const db::Recordset& rs) { return rs.rows.empty() ? TRoomRow{} : TRoomRow{&rs, 0}; }

// A known position is saved when the user's row holds another one; an unknown one is read
// from that row, or seeded from Units into a new row. False when the write failed.
bool SyncPosition(const TTableDb& Db, TTileState& Tile, const TRoomRow& saved, const TRoomRow& unit) {
    IconInfoRec& icon = Tile.TileIcon;
    std::string id = Num(Tile.TileUnitId), user = Num(Db.UserId);
    // A position counts as known unless both coordinates are -1; e.g. GX 0 with GY -1 is known.
    if (icon.GX != -1 || icon.GY != -1) {
        // A known position is never inserted. Only a saved row that holds a different position is
        // updated.
        if (saved.Found() && (saved.Int("Gx", 0) != icon.GX || saved.Int("Gy", 0) != icon.GY))
            return Db.Run("Update UserUnitLocation set Gx = " + Num(icon.GX) + ", Gy = " + Num(icon.GY) +
                          " where Unit_id = " + id + " and User_id = " + user);
        return true;
    }
    if (saved.Found()) {
        icon.GX = saved.Int("Gx", 0);
        icon.GY = saved.Int("Gy", 0);
        return true;
    }
    // With no known position and no saved row, the Units row's Gx and Gy (0 when missing) go to
    // both the tile and a new UserUnitLocation row.
    icon.GX = unit.Int("Gx", 0);
    icon.GY = unit.Int("Gy", 0);
    return Db.Run("Insert Into UserUnitLocation (User_id, Unit_id, Gx, Gy) Values (" + user + ", " + id + ", " +
                  Num(icon.GX) + ", " + Num(icon.GY) + ")");
}

void LoadTileFrom(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room) {
    TRoomRow unit = Room.Unit(Tile.TileUnitId);
    // The result of SyncPosition is not checked here; the tile keeps the position even when the
    // write failed.
    SyncPosition(Db, Tile, Room.Location(Tile.TileUnitId), unit);
    Tile.TilePosition.GX = Tile.TileIcon.GX;
    Tile.TilePosition.GY = Tile.TileIcon.GY;
    ReadTableRow(Tile, Room, unit);
    Tile.TileIcon.ImgID = unit.Int("Image_ID", -1);
}

// Status 0..2 of Units applied; the bill's figures settled from the room's sums when it read them.
void ComputeTileStatusFrom(const TTableDb& Db, TTileState& Tile, const TTableRoom* Room) {
    // Tiles without a positive unit, or with a status outside 0..2, keep their previous status,
    // figures and texts.
    if (Tile.TileUnitId <= 0) return;
    const TStatusText* text = StatusText(Tile.TileStatus.DBStatus_ID);
    if (!text) return;
    Tile.TileStatus.Status_ID = static_cast<std::uint8_t>(Tile.TileStatus.DBStatus_ID);
    TBill& bill = Tile.TileBill;
    // With the room's sums the bill is settled from rows already read; otherwise RecalcBillCosts
    // works out the figures itself, as it always does for ComputeTileStatus.
    if (bill.Bill_id > 0 && Room && Room->HasSums()) {
        TRoomRow row = Room->Bill(bill.Bill_id);
        TBillSums sums;
        sums.BillFound = row.Found();
        sums.StoredTotal = row.Value("Total_cost");
        sums.StoredCredits = row.Value("Credits");
        sums.StoredDues = row.Value("Dues");
        sums.VoucherCredits = Room->VoucherSum(bill.Bill_id).toMoney();
        bill.SettleBillCosts(Db, sums);
    } else {
        bill.RecalcBillCosts(Db);
    }
    Tile.TileIcon.FolderName = text->Folder;
    ApplyStatusTexts(Tile.TileStatus, text);
}

constexpr const char* kTextColumns[] = {"Status_Name_a",   "Status_Name_e",   "Status_Hint_1_a", "Status_Hint_1_e",
                                        "Status_Hint_2_a", "Status_Hint_2_e", "Status_Hint_3_a", "Status_Hint_3_e"};
// The column list and the text set are walked by the same index, so their sizes must match.
static_assert(std::size(kTextColumns) == kStatusTextFields);

bool SameMoney(const db::Variant& v, db::Money m) { return v.toMoney() == m; }

// Whether the cache row already holds what the tile would publish, with a stamp.
bool CacheHolds(const TTileState& Tile, const TRoomRow& cache) {
    // A missing stamp, a different status, total or credits, or a Null money column means the row
    // must be written again.
    if (!cache.Found() || cache.Int("LastUpdate_Date", 0) == 0 || cache.Value("LastUpdate_Time").isNull() ||
        cache.Int("ActualStatus_ID", -1) != Tile.TileStatus.Status_ID || cache.Value("Total_Cost").isNull() ||
        !SameMoney(cache.Value("Total_Cost"), Tile.TileBill.Total_Cost) || cache.Value("Credits").isNull() ||
        !SameMoney(cache.Value("Credits"), Tile.TileBill.Credits))
        return false;
    const TStatusTextSet& texts = Tile.TileStatus.Texts.All();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (cache.Text(kTextColumns[i]) != texts[i]) return false;
    return true;
}

// Publishes the tile unless the cache row holds it already (the tile then takes its stamp).
void PublishOver(const TTableDb& Db, TTileState& Tile, const TRoomRow& cache) {
    if (CacheHolds(Tile, cache)) {
        Tile.TileLastUpdate = {cache.Int("LastUpdate_Date", 0), cache.Int("LastUpdate_Time", 0)};
        return;
    }
    Tile.TileLastUpdate = NowAsDateTimeInts();
    const StatusInfoRec& s = Tile.TileStatus;
    // The values must follow the statement's column order: unit, status, the eight texts, total,
    // credits, date, time.
    std::vector<db::Variant> values = {Tile.TileUnitId, s.Status_ID};
    for (const std::string& text : s.Texts.All()) values.emplace_back(text);
    values.insert(values.end(), {Tile.TileBill.Total_Cost, Tile.TileBill.Credits, Tile.TileLastUpdate.Date,
                                 Tile.TileLastUpdate.Time});
    // One statement, so that two sessions publishing a new table at once both succeed; the same
    // text for every tile.
    static const std::string statement = [] {
        std::string columns = "Unit_ID, ActualStatus_ID", marks = "?, ?",
                    updates = "ActualStatus_ID = excluded.ActualStatus_ID";
        for (const char* c : kTextColumns) {
            columns += std::string(", ") + c;
            marks += ", ?";
            updates += std::string(", ") + c + " = excluded." + c;
        }
        for (const char* c : {"Total_Cost", "Credits", "LastUpdate_Date", "LastUpdate_Time"}) {
            columns += std::string(", ") + c;
            marks += ", ?";
            updates += std::string(", ") + c + " = excluded." + c;
        }
        // On Conflict with excluded makes the statement an upsert keyed on Unit_id, so an existing
        // row is overwritten in place.
        return "Insert Into CurrentUnitsInfo (" + columns + ") Values (" + marks +
               ") On Conflict (Unit_id) Do Update Set " + updates;
    }();
    // Inside a save the publication is part of it: its failure fails the save.
    db::Connection* c = Db.Conn ? Db.Conn->Connection() : nullptr;
    // Outside a transaction, Db.Run only logs a failure, and the tile keeps the new stamp it took
    // above.
    if (c && c->inTransaction()) c->execute(statement, values);
    else Db.Run(statement, values);
}

// Whether the cache row carries what the tile last loaded or published: its stamp, status
// and totals (a change within the same minute carries the same stamp).
bool TileMatchesCache(const TTileState& Tile, const TRoomRow& cache) {
    const TDateTimeInts& last = Tile.TileLastUpdate;
    // A zero date or time never matches, so a tile that has neither loaded nor published is always
    // refreshed.
    return last.Date != 0 && last.Time != 0 && cache.Int("LastUpdate_Date", 0) == last.Date &&
           cache.Int("LastUpdate_Time", 0) == last.Time &&
           cache.Int("ActualStatus_ID", kStatusNone) == Tile.TileStatus.Status_ID &&
           SameMoney(cache.Value("Total_Cost"), Tile.TileBill.Total_Cost) &&
           SameMoney(cache.Value("Credits"), Tile.TileBill.Credits);
}

// The tile takes the published state of its cache row (and the room's static data).
void ReloadFromCache(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room, const TRoomRow& cache) {
    TRoomRow unit = Room.Unit(Tile.TileUnitId), saved = Room.Location(Tile.TileUnitId);
    // A saved position with both coordinates present is taken as it is; otherwise SyncPosition
    // reads or seeds it, writing a row when needed.
    if (saved.Found() && !saved.Value("Gx").isNull() && !saved.Value("Gy").isNull()) {
        Tile.TileIcon.GX = saved.Int("Gx", 0);
        Tile.TileIcon.GY = saved.Int("Gy", 0);
    } else {
        SyncPosition(Db, Tile, saved, unit);
    }
    Tile.TilePosition.GX = Tile.TileIcon.GX;
    Tile.TilePosition.GY = Tile.TileIcon.GY;

    ReadTableRow(Tile, Room, unit);
    TBill& bill = Tile.TileBill;
    bill.Total_Cost = cache.Value("Total_Cost").toMoney();
    bill.Credits = cache.Value("Credits").toMoney();
    // Dues are derived, not read: total minus credits; e.g. a total of 50 with 20 in credits gives
    // 30.
    bill.Dues = bill.Total_Cost - bill.Credits;

    StatusInfoRec& s = Tile.TileStatus;
    int status = cache.Int("ActualStatus_ID", kStatusNone);
    s.Status_ID = static_cast<std::uint8_t>(status);
    TStatusTextSet texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = cache.Text(kTextColumns[i]);
    s.Texts.Assign(texts);

    IconInfoRec& icon = Tile.TileIcon;
    icon.OldFolderName = icon.FolderName;
    icon.OldImgID = icon.ImgID;
    // A status without a text keeps the previous folder, except kStatusNone, which clears it.
    if (const TStatusText* text = StatusText(status)) icon.FolderName = text->Folder;
    else if (status == kStatusNone) icon.FolderName.clear();
    icon.ImgID = unit.Int("Image_ID", -1);

    Tile.TileLastUpdate = {cache.Int("LastUpdate_Date", 0), cache.Int("LastUpdate_Time", 0)};
}

}  // namespace

const std::string& TSharedText::Empty() {
    static const std::string empty;
    return empty;
}

const std::string* TSharedText::Share(const std::string& Text) {
    if (Text.empty()) return &Empty();
    static std::mutex mu;
    static std::unordered_set<std::string> texts;  // nodes stay where they are
    std::lock_guard<std::mutex> lock(mu);
    // insert returns the stored element for a duplicate, so equal texts share one address; the
    // lock covers sessions running at the same time.
    return &*texts.insert(Text).first;
}

const TStatusTextSet& TStatusTexts::Empty() {
    static const TStatusTextSet empty;
    return empty;
}

const TStatusTextSet* TStatusTexts::Share(const TStatusTextSet& Texts) {
    // The all-empty set returns Empty without locking; any other set is interned, so equal sets
    // get the same pointer.
    if (Texts == Empty()) return &Empty();
    static std::mutex mu;
    static std::set<TStatusTextSet> sets;  // nodes stay where they are
    std::lock_guard<std::mutex> lock(mu);
    return &*sets.insert(Texts).first;
}

void TStatusTexts::Set(TStatusTextField Field, const std::string& Text) {
    // Unchanged text returns early. Otherwise a copy with that one field changed is interned,
    // leaving the shared original as it was.
    if ((*set_)[Field] == Text) return;
    TStatusTextSet texts = *set_;
    texts[Field] = Text;
    Assign(texts);
}

// Any id outside 0..2, including -1 for a missing Status_ID, has no text.
const TStatusText* StatusText(int Status) { return Status >= 0 && Status <= 2 ? &kStatuses[Status] : nullptr; }

std::string UnitsKeyCondition(int UnitId) { return "Units.Unit_id = " + db::quote(Num(UnitId)); }

void ResetTile(TTileState& Tile) {
    Tile.TileIcon = IconInfoRec();
    Tile.TileStaticInfo = StaticInfoRec();
    Tile.TileStatus = StatusInfoRec();
    Tile.TileBill.ClearBill();
    Tile.TileLastUpdate = TDateTimeInts();
}

bool SyncTilePosition(const TTableDb& Db, TTileState& Tile) {
    db::Recordset saved = Db.Query("Select Gx, Gy From UserUnitLocation Where User_id = " + Num(Db.UserId) +
                                   " and Unit_id = " + Num(Tile.TileUnitId));
    db::Recordset seed;
    // Units is read only when it can seed a position: no known position and no saved row.
    if (Tile.TileIcon.GX == -1 && Tile.TileIcon.GY == -1 && saved.rows.empty())
        seed = Db.Query("Select Gx, Gy From Units Where " + UnitsKeyCondition(Tile.TileUnitId));
    return SyncPosition(Db, Tile, FirstRow(saved), FirstRow(seed));
}

void LoadTile(const TTableDb& Db, TTileState& Tile) { LoadTileFrom(Db, Tile, TTableRoom(Db, Tile.TileUnitId, false)); }

void ComputeTileStatus(const TTableDb& Db, TTileState& Tile) { ComputeTileStatusFrom(Db, Tile, nullptr); }

void PublishTileStatus(const TTableDb& Db, TTileState& Tile) {
    // Reads the cache row fresh, so the write is skipped only when the current row already holds
    // the tile's state.
    db::Recordset cache = Db.Query("Select * From CurrentUnitsInfo Where Unit_id = " + Num(Tile.TileUnitId));
    PublishOver(Db, Tile, FirstRow(cache));
}

void RecomputeTile(const TTableDb& Db, TTileState& Tile) {
    // The room is read with sums, so the bill is settled from its rows rather than recalculated.
    RecomputeTileFrom(Db, Tile, TTableRoom(Db, Tile.TileUnitId, true));
}

namespace {
// The tile's status and figures from the room's rows, published unless its cache row holds them.
void ComputeAndPublish(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room) {
    ComputeTileStatusFrom(Db, Tile, &Room);
    PublishOver(Db, Tile, Room.Cache(Tile.TileUnitId));
}
}  // namespace

void RecomputeTileFrom(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room) {
    LoadTileFrom(Db, Tile, Room);
    ComputeAndPublish(Db, Tile, Room);
}

void PublishTable(const TTableDb& Db, int UnitId) {
    if (UnitId <= 0) return;
    // What every session's floor plan shows of the table: no user's position is part of it.
    const TTableRoom room(Db, UnitId, true, false);
    TRoomRow unit = room.Unit(UnitId);
    // A table missing from Units publishes nothing.
    if (!unit.Found()) return;
    TTileState tile;
    tile.TileUnitId = UnitId;
    ResetTile(tile);
    ReadTableRow(tile, room, unit);
    ComputeAndPublish(Db, tile, room);
}

bool RefreshTileIfChanged(const TTableDb& Db, TTileState& Tile, bool& Deleted) {
    Deleted = false;
    db::Recordset stamp = Db.Query(
        "Select LastUpdate_Date, LastUpdate_Time, ActualStatus_ID, Total_Cost, Credits From CurrentUnitsInfo "
        "Where Unit_id = " +
        Num(Tile.TileUnitId));
    // Only the stamp columns are read first; a matching row ends the check without reading the
    // room.
    if (!stamp.rows.empty() && TileMatchesCache(Tile, FirstRow(stamp))) return false;
    // Sums are read only when there is no cache row, the case where RefreshTileFrom recomputes and
    // publishes; a row that exists but changed is reloaded as published.
    return RefreshTileFrom(Db, Tile, TTableRoom(Db, Tile.TileUnitId, stamp.rows.empty()), Deleted);
}

bool RefreshTileFrom(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room, bool& Deleted) {
    Deleted = false;
    TRoomRow cache = Room.Cache(Tile.TileUnitId);
    if (!cache.Found()) {
        // No cache row and no Units row means the table is gone. No cache row alone means it was
        // never published, so it is computed and published now.
        if (!Room.Unit(Tile.TileUnitId).Found()) {
            Deleted = true;
            return false;
        }
        RecomputeTileFrom(Db, Tile, Room);
        return true;
    }
    if (TileMatchesCache(Tile, cache)) return false;
    ReloadFromCache(Db, Tile, Room, cache);
    return true;
}

void CopyTile(TTileState& Tile, const TTileState* Source) {
    // The tile keeps its own coordinates. Everything else comes from Source; a null Source resets
    // it with unit id -1 and leaves the bill as it was.
    int gx = Tile.TileIcon.GX, gy = Tile.TileIcon.GY;
    if (Source) {
        Tile.TileUnitId = Source->TileUnitId;
        Tile.TileIcon = Source->TileIcon;
        Tile.TileStaticInfo = Source->TileStaticInfo;
        Tile.TileStatus = Source->TileStatus;
        Tile.TileLastUpdate = Source->TileLastUpdate;
        Tile.TileBill.Clone(Source->TileBill);
    } else {
        Tile.TileUnitId = -1;
        Tile.TileIcon = IconInfoRec();
        Tile.TileStaticInfo = StaticInfoRec();
        Tile.TileStaticInfo.Unit_id = 0;
        Tile.TileStaticInfo.Bill_id = 0;
        Tile.TileStatus = StatusInfoRec();
        Tile.TileLastUpdate = TDateTimeInts();
    }
    Tile.TileIcon.GX = gx;
    Tile.TileIcon.GY = gy;
}

std::string TileCaption(const TTileState& Tile) { return "  " + Num(Tile.TileUnitId) + "  "; }

std::string TileIconPath(const std::string& ProgramFolder, const IconInfoRec& Icon) {
    // No folder, or an image number of 0 or less, gives an empty path; e.g. folder Busy and image
    // 3 give <folder>/files/Graphics/Busy/Table_03.ico.
    if (Icon.FolderName.empty() || Icon.ImgID <= 0) return {};
    char number[16];
    std::snprintf(number, sizeof number, "%02d", Icon.ImgID);
    std::string folder = ProgramFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "files/Graphics/" + Icon.FolderName + "/Table_" + number + ".ico";
}
