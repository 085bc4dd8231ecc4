/*
 * Reads the floor plan's rows for the whole room or for one table. Each result set is indexed by
 * key, so tiles find their rows without further queries. The constructor runs the statements for
 * units, cache, optional positions, open bills and optional voucher sums. The accessors wrap a row
 * they find in a TRoomRow whose Rs points into the room's own result sets, so a TRoomRow is usable
 * only while its TTableRoom lives.
 */
#include "restaurant/Table_Room.h"

#include <charconv>

#include "restaurant/Bill_Info.h"

int TableNumberFromText(std::string_view Text) {
    while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
    while (!Text.empty() && Text.back() == ' ') Text.remove_suffix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    // Anything but a whole integer after trimming spaces gives 0; e.g. "12" gives 12, while "12a",
    // "" and "1 2" give 0.
    if (ec != std::errc() || end != Text.data() + Text.size() || Text.empty()) return 0;
    return value;
}

// Units.Unit_id is bound as text, the same decimal text Unit() looks rows up by.
db::Variant UnitsKeyOf(int UnitId) { return db::Variant(std::to_string(UnitId)); }

db::Variant TRoomRow::Value(std::string_view Column) const {
    return Rs ? ColumnValue(*Rs, Row, Column) : db::Variant::null();
}

int TRoomRow::Int(std::string_view Column, int WhenNull) const {
    db::Variant v = Value(Column);
    return v.isNull() ? WhenNull : v.toInt();
}

std::string TRoomRow::Text(std::string_view Column) const { return Value(Column).toString(); }

namespace {

const char* const kUnitsWithTypes =
    "Select Units.Unit_id, Units.Unit_type, Units.Status_id, Units.Bill_id, Units.Gx, Units.Gy, "
    "UnitTypes.Name_a as UnitType_Name_A, UnitTypes.Name_e as UnitType_Name_E, "
    "UnitTypes.Seat_Count as Seat_Count, UnitTypes.Image_id as Image_ID "
    "From (Units Left Outer join UnitTypes On (Units.Unit_Type = UnitTypes.Unit_Type))";
const char* const kVoucherSums =
    "Select Bill_id, Sum(Credits-Debits) As TotalBillCredits From Vouchers Where (Deleted = 0) and Bill_id";

}  // namespace

TTableRoom::TTableRoom(const TTableDb& Db, std::optional<int> UnitId, bool WithSums, bool WithPositions)
    : withSums_(WithSums) {
    if (UnitId) {
        ReadTable(Db, *UnitId, WithPositions);
        return;
    }
    const std::string user = std::to_string(Db.UserId);
    // The bills and sums queries share this filter, so both cover only the bills that some table
    // currently holds.
    const std::string openBills = " In (Select Units.Bill_id From Units Where Units.Bill_id > 0)";
    units_ = Db.Query(std::string(kUnitsWithTypes) + " Order by Units.Unit_id, Units.Unit_Type");
    IndexUnits();
    cache_ = Db.Query("Select * From CurrentUnitsInfo");
    Index(cache_, "Unit_id", cacheRows_);
    if (WithPositions) {
        locations_ = Db.Query("Select Unit_id, Gx, Gy From UserUnitLocation Where User_id = " + user);
        Index(locations_, "Unit_id", locationRows_);
    }
    // The bills text is completed here with the open-bill filter, and in ReadTable with "= ?".
    bills_ = Db.Query(kBillWithCustomerNames + openBills);
    Index(bills_, "Bill_id", billRows_);
    if (!WithSums) return;
    // kVoucherSums ends on "Bill_id", so the filter appended here completes its Where before the
    // grouping.
    sums_ = Db.Query(kVoucherSums + openBills + " Group By Bill_id");
    Index(sums_, "Bill_id", sumRows_);
}

// One table: the same statement texts for every table (values bound), so that the engine
// keeps them compiled; its bill read by the number its row holds.
void TTableRoom::ReadTable(const TTableDb& Db, int UnitId, bool WithPositions) {
    units_ = Db.Query(std::string(kUnitsWithTypes) + " Where Units.Unit_id = ?", {UnitsKeyOf(UnitId)});
    IndexUnits();
    cache_ = Db.Query("Select * From CurrentUnitsInfo Where Unit_id = ?", {db::Variant(UnitId)});
    Index(cache_, "Unit_id", cacheRows_);
    if (WithPositions) {
        locations_ = Db.Query("Select Unit_id, Gx, Gy From UserUnitLocation Where User_id = ? and Unit_id = ?",
                              {db::Variant(Db.UserId), db::Variant(UnitId)});
        Index(locations_, "Unit_id", locationRows_);
    }
    // The bill is read only when the table's row holds a positive Bill_id; otherwise bills_ and
    // sums_ stay empty and Bill() finds nothing.
    const int bill = units_.rows.empty() ? 0 : ColumnInt(units_, 0, "Bill_id", 0);
    if (bill <= 0) return;
    bills_ = Db.Query(std::string(kBillWithCustomerNames) + " = ?", {db::Variant(bill)});
    Index(bills_, "Bill_id", billRows_);
    if (!withSums_) return;
    sums_ = Db.Query(std::string(kVoucherSums) + " = ? Group By Bill_id", {db::Variant(bill)});
    Index(sums_, "Bill_id", sumRows_);
}

void TTableRoom::IndexUnits() {
    // Keys are the text of the first column, Unit_id; emplace keeps the first row when a text
    // repeats.
    for (std::size_t r = 0; r < units_.rows.size(); ++r) unitRows_.emplace(units_.rows[r][0].toString(), r);
}

void TTableRoom::Index(const db::Recordset& Rs, const char* Column, std::map<int, std::size_t>& Into) {
    const int c = Rs.columnIndex(Column);
    // A result without the column leaves the index empty, so every lookup misses. Null keys are
    // skipped, and a repeated key keeps its first row.
    if (c < 0) return;
    for (std::size_t r = 0; r < Rs.rows.size(); ++r) {
        const db::Variant& v = Rs.rows[r][static_cast<std::size_t>(c)];
        if (!v.isNull()) Into.emplace(v.toInt(), r);
    }
}

std::vector<std::string> TTableRoom::UnitIds() const {
    std::vector<std::string> ids;
    ids.reserve(units_.rows.size());
    for (const db::Row& row : units_.rows) ids.push_back(row[0].toString());
    return ids;
}

namespace {

TRoomRow Find(const db::Recordset& Rs, const std::map<int, std::size_t>& Rows, int Key) {
    auto it = Rows.find(Key);
    return it == Rows.end() ? TRoomRow{} : TRoomRow{&Rs, it->second};
}

}  // namespace

TRoomRow TTableRoom::Unit(int UnitId) const {
    auto it = unitRows_.find(std::to_string(UnitId));
    return it == unitRows_.end() ? TRoomRow{} : TRoomRow{&units_, it->second};
}

bool TTableRoom::Published() const {
    for (const auto& [text, row] : unitRows_) {
        // Turns each indexed text back into a number. The room counts as published only when every
        // table has both rows; an empty room answers true.
        const int id = TableNumberFromText(text);
        if (!Cache(id).Found() || !Location(id).Found()) return false;
    }
    return true;
}

TRoomRow TTableRoom::Cache(int UnitId) const { return Find(cache_, cacheRows_, UnitId); }
TRoomRow TTableRoom::Location(int UnitId) const { return Find(locations_, locationRows_, UnitId); }
TRoomRow TTableRoom::Bill(int BillId) const { return Find(bills_, billRows_, BillId); }

// A bill without a sums row, or a room read without sums, yields Null.
db::Variant TTableRoom::VoucherSum(int BillId) const { return Find(sums_, sumRows_, BillId).Value("TotalBillCredits"); }
