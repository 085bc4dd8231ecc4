#pragma once
// What the floor plan reads of the room, set by set: the tables with their types, the
// published cache rows, the user's saved positions, the open bills with their customers and
// (on request) the vouchers' sums of those bills. A handful of statements serve the whole
// room; the same statements narrowed to one table serve a single tile.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restaurant/Table_Db.h"

// A table number as the text of Units.Unit_id holds it; 0 when the text is not a number.
int TableNumberFromText(std::string_view Text);
// The other way: the Units.Unit_id of a table number, as a value to bind.
db::Variant UnitsKeyOf(int UnitId);

// One row of one of the room's result sets; Rs is null when there is no such row.
struct TRoomRow {
    const db::Recordset* Rs = nullptr;
    std::size_t Row = 0;

    bool Found() const { return Rs != nullptr; }
    db::Variant Value(std::string_view Column) const;
    int Int(std::string_view Column, int WhenNull) const;
    std::string Text(std::string_view Column) const;
};

class TTableRoom {
public:
    // The whole room (no UnitId) or the one table UnitId. WithSums also reads the vouchers'
    // sums of the open bills (a recomputation needs them, a load from the cache does not);
    // WithPositions the user's saved positions (a publication needs none).
    TTableRoom(const TTableDb& Db, std::optional<int> UnitId, bool WithSums, bool WithPositions = true);

    // Units.Unit_id of every table, in plan order (Unit_id, Unit_Type).
    std::vector<std::string> UnitIds() const;
    // The Units row (with the type's names, seats and image) whose Unit_id is the number's text.
    TRoomRow Unit(int UnitId) const;
    TRoomRow Cache(int UnitId) const;
    TRoomRow Location(int UnitId) const;
    // The bill row (Bill.* with Customer_Name_A/E), and its vouchers' sum (Null: none).
    TRoomRow Bill(int BillId) const;
    bool HasSums() const { return withSums_; }
    // Whether every table has its cache row and the user's saved position (a room loaded
    // before); otherwise its load writes them.
    bool Published() const;
    db::Variant VoucherSum(int BillId) const;

private:
    void ReadTable(const TTableDb& Db, int UnitId, bool WithPositions);
    void IndexUnits();
    static void Index(const db::Recordset& Rs, const char* Column, std::map<int, std::size_t>& Into);
    db::Recordset units_, cache_, locations_, bills_, sums_;
    std::map<std::string, std::size_t> unitRows_;
    std::map<int, std::size_t> cacheRows_, locationRows_, billRows_, sumRows_;
    bool withSums_ = false;
};
