#include "restaurant/Table_State.h"

#include <charconv>
#include <cstdio>

#include "platform/db/Dialect.h"

namespace {

const TStatusText kStatuses[] = {
    {"Normal", "متاح", "Available"},
    {"NA", "تحت الصيانة", "Maintenance"},
    {"Busy", "مشغول", "Busy"},
};

std::string Num(int v) { return std::to_string(v); }

void ApplyStatusTexts(StatusInfoRec& s, const TStatusText* t) {
    s.Status_Name_a = t ? t->NameA : "";
    s.Status_Name_e = t ? t->NameE : "";
    s.Status_Hint_1_a = t ? std::string("الحالة : ") + t->NameA : "";
    s.Status_Hint_1_e = t ? std::string("Status : ") + t->NameE : "";
    s.Status_Hint_2_a.clear();
    s.Status_Hint_2_e.clear();
    s.Status_Hint_3_a.clear();
    s.Status_Hint_3_e.clear();
}

// Static data, status of Units, icon number and bill from a row of the tile queries.
void ReadTableRow(const TTableDb& Db, TTileState& Tile, const db::Recordset& rs) {
    StaticInfoRec& info = Tile.TileStaticInfo;
    info.Table_Title_A.clear();
    info.Table_Title_E.clear();
    info.Unit_id = TableNumberFromText(ColumnText(rs, 0, "Unit_id"));
    info.Bill_id = ColumnInt(rs, 0, "Bill_id", 0);
    info.UnitType_Name_A = ColumnText(rs, 0, "UnitType_Name_A");
    info.UnitType_Name_E = ColumnText(rs, 0, "UnitType_Name_E");
    info.Seat_Count = ColumnInt(rs, 0, "Seat_Count", 0);
    Tile.TileStatus.DBStatus_ID = ColumnInt(rs, 0, "Status_ID", -1);
    Tile.TileBill.GetBillInfo(Db, ColumnValue(rs, 0, "Bill_id").isNull() ? -1 : info.Bill_id);
}

std::string TableSelect(const TTableDb&, int UnitId, const std::string& columns, bool withCache, bool withLocation,
                        int UserId) {
    std::string id = Num(UnitId);
    std::string from = "(Units Left Outer join UnitTypes On (Units.Unit_Type = UnitTypes.Unit_Type))";
    // The cache and position tables key tables by number, Units by text: the number is put
    // in the join so that both sides compare within their own type and use their keys.
    if (withCache) from = "(" + from + " Left Outer join CurrentUnitsInfo On (CurrentUnitsInfo.Unit_id = " + id + "))";
    if (withLocation)
        from = "(" + from + " Left Outer join UserUnitLocation On ((UserUnitLocation.Unit_id = " + id +
               ") and (UserUnitLocation.User_id = " + Num(UserId) + ")))";
    return "Select " + columns +
           ", UnitTypes.Name_a as UnitType_Name_A, UnitTypes.Name_e as UnitType_Name_E, "
           "UnitTypes.Seat_Count as Seat_Count, UnitTypes.Image_id as Image_ID From " +
           from + " Where " + UnitsKeyCondition(UnitId);
}

bool SameMoney(const db::Variant& v, db::Money m) { return v.toMoney() == m; }

}  // namespace

const TStatusText* StatusText(int Status) {
    return Status >= 0 && Status <= 2 ? &kStatuses[Status] : nullptr;
}

int TableNumberFromText(std::string_view Text) {
    while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
    while (!Text.empty() && Text.back() == ' ') Text.remove_suffix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (ec != std::errc() || end != Text.data() + Text.size() || Text.empty()) return 0;
    return value;
}

std::string UnitsKeyCondition(int UnitId) { return "Units.Unit_id = " + db::quote(Num(UnitId)); }

void ResetTile(TTileState& Tile) {
    Tile.TileIcon = IconInfoRec();
    Tile.TileStaticInfo = StaticInfoRec();
    Tile.TileStatus = StatusInfoRec();
    Tile.TileBill.ClearBill();
    Tile.TileLastUpdate = TDateTimeInts();
}

void SyncTilePosition(const TTableDb& Db, TTileState& Tile) {
    IconInfoRec& icon = Tile.TileIcon;
    std::string id = Num(Tile.TileUnitId), user = Num(Db.UserId);
    if (icon.GX != -1 || icon.GY != -1) {
        Db.Run("Update UserUnitLocation set Gx = " + Num(icon.GX) + ", Gy = " + Num(icon.GY) +
               " where Unit_id = " + id + " and User_id = " + user);
        return;
    }
    db::Recordset saved =
        Db.Query("Select Gx, Gy From UserUnitLocation Where User_id = " + user + " and Unit_id = " + id);
    if (!saved.rows.empty()) {
        icon.GX = ColumnInt(saved, 0, "Gx", 0);
        icon.GY = ColumnInt(saved, 0, "Gy", 0);
        return;
    }
    db::Recordset seed = Db.Query("Select Gx, Gy From Units Where " + UnitsKeyCondition(Tile.TileUnitId));
    icon.GX = ColumnInt(seed, 0, "Gx", 0);
    icon.GY = ColumnInt(seed, 0, "Gy", 0);
    Db.Run("Insert Into UserUnitLocation (User_id, Unit_id, Gx, Gy) Values (" + user + ", " + id + ", " +
           Num(icon.GX) + ", " + Num(icon.GY) + ")");
}

void LoadTile(const TTableDb& Db, TTileState& Tile) {
    db::Recordset rs = Db.Query(TableSelect(Db, Tile.TileUnitId, "Units.*", false, false, Db.UserId));
    SyncTilePosition(Db, Tile);
    Tile.TilePosition.GX = Tile.TileIcon.GX;
    Tile.TilePosition.GY = Tile.TileIcon.GY;
    ReadTableRow(Db, Tile, rs);
    Tile.TileIcon.ImgID = ColumnInt(rs, 0, "Image_ID", -1);
}

void ComputeTileStatus(const TTableDb& Db, TTileState& Tile) {
    if (Tile.TileUnitId <= 0) return;
    const TStatusText* text = StatusText(Tile.TileStatus.DBStatus_ID);
    if (!text) return;
    Tile.TileStatus.Status_ID = static_cast<std::uint8_t>(Tile.TileStatus.DBStatus_ID);
    Tile.TileBill.RecalcBillCosts(Db);
    Tile.TileIcon.FolderName = text->Folder;
    ApplyStatusTexts(Tile.TileStatus, text);
}

void PublishTileStatus(const TTableDb& Db, TTileState& Tile) {
    Tile.TileLastUpdate = NowAsDateTimeInts();
    const StatusInfoRec& s = Tile.TileStatus;
    const std::string texts[] = {s.Status_Name_a,   s.Status_Name_e,   s.Status_Hint_1_a, s.Status_Hint_1_e,
                                 s.Status_Hint_2_a, s.Status_Hint_2_e, s.Status_Hint_3_a, s.Status_Hint_3_e};
    static const char* const kTextColumns[] = {"Status_Name_a",   "Status_Name_e",   "Status_Hint_1_a",
                                               "Status_Hint_1_e", "Status_Hint_2_a", "Status_Hint_2_e",
                                               "Status_Hint_3_a", "Status_Hint_3_e"};
    std::string columns = "Unit_ID, ActualStatus_ID", values = Num(Tile.TileUnitId) + ", " + Num(s.Status_ID);
    std::string updates = "ActualStatus_ID = excluded.ActualStatus_ID";
    for (int i = 0; i < 8; ++i) {
        columns += std::string(", ") + kTextColumns[i];
        values += ", " + db::quote(texts[i]);
        updates += std::string(", ") + kTextColumns[i] + " = excluded." + kTextColumns[i];
    }
    columns += ", Total_Cost, Credits, LastUpdate_Date, LastUpdate_Time";
    values += ", " + db::moneyLiteral(Tile.TileBill.Total_Cost) + ", " + db::moneyLiteral(Tile.TileBill.Credits) +
              ", " + Num(Tile.TileLastUpdate.Date) + ", " + Num(Tile.TileLastUpdate.Time);
    for (const char* c : {"Total_Cost", "Credits", "LastUpdate_Date", "LastUpdate_Time"})
        updates += std::string(", ") + c + " = excluded." + c;
    // One statement, so that two sessions publishing a new table at once both succeed.
    Db.Run("Insert Into CurrentUnitsInfo (" + columns + ") Values (" + values +
           ") On Conflict (Unit_id) Do Update Set " + updates);
}

void RecomputeTile(const TTableDb& Db, TTileState& Tile) {
    LoadTile(Db, Tile);
    ComputeTileStatus(Db, Tile);
    PublishTileStatus(Db, Tile);
}

bool RefreshTileIfChanged(const TTableDb& Db, TTileState& Tile, bool& Deleted) {
    Deleted = false;
    std::string id = Num(Tile.TileUnitId);
    db::Recordset stamp = Db.Query(
        "Select LastUpdate_Date, LastUpdate_Time, ActualStatus_ID, Total_Cost, Credits From CurrentUnitsInfo "
        "Where Unit_id = " + id);
    if (stamp.rows.empty()) {
        if (Db.Query("Select Unit_id From Units Where " + UnitsKeyCondition(Tile.TileUnitId)).rows.empty()) {
            Deleted = true;
            return false;
        }
        RecomputeTile(Db, Tile);
        return true;
    }
    const TDateTimeInts& last = Tile.TileLastUpdate;
    // A change within the same minute carries the same stamp: status and totals tell it.
    if (last.Date != 0 && last.Time != 0 && ColumnInt(stamp, 0, "LastUpdate_Date", 0) == last.Date &&
        ColumnInt(stamp, 0, "LastUpdate_Time", 0) == last.Time &&
        ColumnInt(stamp, 0, "ActualStatus_ID", kStatusNone) == Tile.TileStatus.Status_ID &&
        SameMoney(ColumnValue(stamp, 0, "Total_Cost"), Tile.TileBill.Total_Cost) &&
        SameMoney(ColumnValue(stamp, 0, "Credits"), Tile.TileBill.Credits))
        return false;

    db::Recordset rs = Db.Query(TableSelect(Db, Tile.TileUnitId,
                                            "Units.Unit_id, Units.Unit_type, Units.Remarks, Units.Status_id, "
                                            "Units.Bill_id, Units.User_id, CurrentUnitsInfo.*, "
                                            "UserUnitLocation.Gx as Saved_Gx, UserUnitLocation.Gy as Saved_Gy",
                                            true, true, Db.UserId));
    db::Variant savedX = ColumnValue(rs, 0, "Saved_Gx"), savedY = ColumnValue(rs, 0, "Saved_Gy");
    if (!savedX.isNull() && !savedY.isNull()) {
        Tile.TileIcon.GX = savedX.toInt();
        Tile.TileIcon.GY = savedY.toInt();
    } else {
        SyncTilePosition(Db, Tile);
    }
    Tile.TilePosition.GX = Tile.TileIcon.GX;
    Tile.TilePosition.GY = Tile.TileIcon.GY;

    ReadTableRow(Db, Tile, rs);
    TBill& bill = Tile.TileBill;
    bill.Total_Cost = ColumnValue(rs, 0, "Total_Cost").toMoney();
    bill.Credits = ColumnValue(rs, 0, "Credits").toMoney();
    bill.Dues = bill.Total_Cost - bill.Credits;

    StatusInfoRec& s = Tile.TileStatus;
    int status = ColumnInt(rs, 0, "ActualStatus_ID", kStatusNone);
    s.Status_ID = static_cast<std::uint8_t>(status);
    s.Status_Name_a = ColumnText(rs, 0, "Status_Name_a");
    s.Status_Name_e = ColumnText(rs, 0, "Status_Name_e");
    s.Status_Hint_1_a = ColumnText(rs, 0, "Status_Hint_1_a");
    s.Status_Hint_1_e = ColumnText(rs, 0, "Status_Hint_1_e");
    s.Status_Hint_2_a = ColumnText(rs, 0, "Status_Hint_2_a");
    s.Status_Hint_2_e = ColumnText(rs, 0, "Status_Hint_2_e");
    s.Status_Hint_3_a = ColumnText(rs, 0, "Status_Hint_3_a");
    s.Status_Hint_3_e = ColumnText(rs, 0, "Status_Hint_3_e");

    IconInfoRec& icon = Tile.TileIcon;
    icon.OldFolderName = icon.FolderName;
    icon.OldImgID = icon.ImgID;
    if (const TStatusText* text = StatusText(status)) icon.FolderName = text->Folder;
    else if (status == kStatusNone) icon.FolderName.clear();
    icon.ImgID = ColumnInt(rs, 0, "Image_ID", -1);

    Tile.TileLastUpdate = {ColumnInt(rs, 0, "LastUpdate_Date", 0), ColumnInt(rs, 0, "LastUpdate_Time", 0)};
    return true;
}

void CopyTile(TTileState& Tile, const TTileState* Source) {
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
    if (Icon.FolderName.empty() || Icon.ImgID <= 0) return {};
    char number[16];
    std::snprintf(number, sizeof number, "%02d", Icon.ImgID);
    std::string folder = ProgramFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "files/Graphics/" + Icon.FolderName + "/Table_" + number + ".ico";
}
