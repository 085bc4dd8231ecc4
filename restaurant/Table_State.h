#pragma once
// The state a table tile of the floor plan carries (position, icon, status, static data and
// the open bill) and the operations that load it from the database, compute its status,
// publish it to the shared cache CurrentUnitsInfo and reload it from there. Sessions share
// table state only through the database: Units (with Bill) is the truth, CurrentUnitsInfo the
// published copy with a minute stamp, UserUnitLocation each user's tile positions.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "restaurant/Bill_Info.h"
#include "restaurant/Table_Db.h"
#include "restaurant/Table_Room.h"

// A text that many tiles of many sessions hold alike (a status name or hint, a table type's
// name, an icon folder): one copy in the process, a pointer in each tile, read as a string.
// Copies are only ever added (the texts a floor plan shows are few), never changed.
class TSharedText {
public:
    TSharedText() = default;
    TSharedText(const std::string& Text) : text_(Share(Text)) {}
    TSharedText(const char* Text) : TSharedText(std::string(Text)) {}
    TSharedText& operator=(const std::string& Text) {
        if (*text_ != Text) text_ = Share(Text);
        return *this;
    }
    TSharedText& operator=(const char* Text) { return *this = std::string(Text); }
    operator const std::string&() const { return *text_; }
    const std::string& str() const { return *text_; }
    bool empty() const { return text_->empty(); }
    void clear() { text_ = &Empty(); }

    friend bool operator==(const TSharedText& a, const TSharedText& b) { return a.text_ == b.text_; }
    friend bool operator==(const TSharedText& a, const std::string& b) { return *a.text_ == b; }
    friend bool operator==(const TSharedText& a, const char* b) { return *a.text_ == b; }
    friend bool operator!=(const TSharedText& a, const TSharedText& b) { return !(a == b); }
    friend bool operator!=(const TSharedText& a, const std::string& b) { return !(a == b); }
    friend bool operator!=(const TSharedText& a, const char* b) { return !(a == b); }
    friend std::string operator+(const std::string& a, const TSharedText& b) { return a + *b.text_; }
    friend std::string operator+(const TSharedText& a, const std::string& b) { return *a.text_ + b; }
    friend std::string operator+(const char* a, const TSharedText& b) { return a + *b.text_; }
    friend std::string operator+(const TSharedText& a, const char* b) { return *a.text_ + b; }
    friend std::ostream& operator<<(std::ostream& out, const TSharedText& t) { return out << *t.text_; }

private:
    static const std::string& Empty();
    static const std::string* Share(const std::string& Text);
    const std::string* text_ = &Empty();
};

struct IconInfoRec {
    int GX = -1;
    int GY = -1;
    int ImgID = -1;
    int OldImgID = -1;
    TSharedText FolderName;
    TSharedText OldFolderName;
};

// Where a tile is drawn.
struct TTilePoint {
    int GX = -1;
    int GY = -1;
};

// Status codes shared by Units.Status_id, the computed status and CurrentUnitsInfo.
inline constexpr int kStatusFree = 0;
inline constexpr int kStatusPreparing = 1;
inline constexpr int kStatusBusy = 2;
inline constexpr std::uint8_t kStatusNone = 255;

// The texts of a status: its name and three hint lines, Arabic and English, in the order of
// their columns in CurrentUnitsInfo.
enum TStatusTextField : std::uint8_t {
    Status_Name_a,
    Status_Name_e,
    Status_Hint_1_a,
    Status_Hint_1_e,
    Status_Hint_2_a,
    Status_Hint_2_e,
    Status_Hint_3_a,
    Status_Hint_3_e,
    kStatusTextFields
};
using TStatusTextSet = std::array<std::string, kStatusTextFields>;

// A status's eight texts as one set that many tiles of many sessions hold alike: one copy of
// each set in the process, a pointer in each tile. Sets are only ever added, never changed.
class TStatusTexts {
public:
    const std::string& operator[](TStatusTextField Field) const { return (*set_)[Field]; }
    const TStatusTextSet& All() const { return *set_; }
    void Assign(const TStatusTextSet& Texts) { set_ = Share(Texts); }
    void Set(TStatusTextField Field, const std::string& Text);

private:
    static const TStatusTextSet& Empty();
    static const TStatusTextSet* Share(const TStatusTextSet& Texts);
    const TStatusTextSet* set_ = &Empty();
};

struct StatusInfoRec {
    int DBStatus_ID = -1;
    std::uint8_t Status_ID = kStatusNone;
    TStatusTexts Texts;
};

struct StaticInfoRec {
    TSharedText Table_Title_A, Table_Title_E;
    int Unit_id = -1;
    int Bill_id = -1;
    TSharedText UnitType_Name_A, UnitType_Name_E;
    int Seat_Count = 0;
};

struct TTileState {
    int TileUnitId = 0;
    TTilePoint TilePosition;
    StatusInfoRec TileStatus;
    TDateTimeInts TileLastUpdate;  // stamp of the cache row last loaded or published
    IconInfoRec TileIcon;          // the user's saved position, icon number and status folder
    StaticInfoRec TileStaticInfo;
    TBill TileBill;
};

// The icon folder and names of a status 0..2; nullptr for any other value.
struct TStatusText {
    const char* Folder;
    const char* NameA;
    const char* NameE;
};
const TStatusText* StatusText(int Status);

// The condition that selects a table's Units row: Unit_id is text, compared as text.
std::string UnitsKeyCondition(int UnitId);

// Every field back to "nothing known"; TilePosition is kept.
void ResetTile(TTileState& Tile);
// Saves the user's known position when the stored one differs, or reads it (seeding a new
// row from Units.Gx/Gy). False when the position could not be written.
bool SyncTilePosition(const TTableDb& Db, TTileState& Tile);
// Loads static data, the status as Units holds it, the icon number and the open bill.
void LoadTile(const TTableDb& Db, TTileState& Tile);
// Status 0..2 of Units is applied (the bill's credits recomputed from its vouchers); any
// other value leaves the computed status as it was.
void ComputeTileStatus(const TTableDb& Db, TTileState& Tile);
// Writes the tile's status and bill figures to CurrentUnitsInfo, stamped now, unless the row
// holds them already (the tile then takes the row's stamp); a row another session inserted
// meanwhile is updated.
void PublishTileStatus(const TTableDb& Db, TTileState& Tile);
// LoadTile, ComputeTileStatus, PublishTileStatus: the full recomputation of one table. Only
// what changed is written (a moved position, other bill figures, another published state).
void RecomputeTile(const TTableDb& Db, TTileState& Tile);
// The same from the rows of a room read with its sums (the whole plan at once).
void RecomputeTileFrom(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room);
// Recomputes and publishes table UnitId for every session (nothing when it does not exist).
// Inside a transaction it is part of it: a failed write raises, so the save that changed the
// table is rolled back with it rather than committed beside a stale tile.
void PublishTable(const TTableDb& Db, int UnitId);
// Reloads the tile from the cache when the cache row differs from what the tile holds (its
// stamp, status or totals). A table whose cache row is missing is recomputed and published
// while its Units row exists; when that is gone too, Deleted is set and nothing changes.
// Answers whether the tile's state was reloaded (it must then be drawn again).
bool RefreshTileIfChanged(const TTableDb& Db, TTileState& Tile, bool& Deleted);
// The same from the rows of a room.
bool RefreshTileFrom(const TTableDb& Db, TTileState& Tile, const TTableRoom& Room, bool& Deleted);
// Copies another tile's state except the saved position; with no source, clears it (the
// bill is then left as it is).
void CopyTile(TTileState& Tile, const TTileState* Source);

// "  7  ": the caption under a tile.
std::string TileCaption(const TTileState& Tile);
// <ProgramFolder>/files/Graphics/<folder>/Table_<nn>.ico, or "" when no icon is shown.
std::string TileIconPath(const std::string& ProgramFolder, const IconInfoRec& Icon);
