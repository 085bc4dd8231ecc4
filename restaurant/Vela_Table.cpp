/*
 * Implements the table tile control and the free functions that set a tile up, place it, give it
 * its icon and refresh it from the database. A tile's url and caption feed WriteProps, which sends
 * the caption's box relative to the tile's own corner. SetUrl and TableChanged call Changed so the
 * tile is sent again. RefreshTile recomputes the state, then loads the icon and moves the tile to
 * TilePosition.
 */
#include "restaurant/Vela_Table.h"

#include <algorithm>

#include "platform/os/Paths.h"
#include "restaurant/Master_Layout_Rules.h"

namespace {

constexpr int kCaptionHeight = 22;
constexpr int kCaptionCharWidth = 8;

}  // namespace

// Every session holds a tile per table: one of the allocator's 448-byte blocks, not 512.
static_assert(sizeof(TVelaTable) <= 448);

TVelaTable::TVelaTable(web::Control* Parent, std::string Name, web::ComponentOwner* Owner)
    : web::Control(Parent, std::move(Name), Owner) {}

void TVelaTable::SetUrl(const std::string& Url) {
    // An unchanged address sends nothing again.
    if (url_ == Url) return;
    url_ = Url;
    Changed();
}

std::string TVelaTable::Caption() const { return TileCaption(*this); }

void TVelaTable::TableChanged() { Changed(); }

int TVelaTable::CaptionWidth() const { return CaptionLabelWidth(Caption()); }
int TVelaTable::CaptionHeight() const { return kCaptionHeight; }
int TVelaTable::CaptionLeft() const { return CaptionLabelPosition(Left(), Top(), CaptionWidth()).X; }
int TVelaTable::CaptionTop() const { return CaptionLabelPosition(Left(), Top(), CaptionWidth()).Y; }

void TVelaTable::WriteProps(web::json& p) const {
    p["url"] = url_.str();
    p["caption"] = Caption();
    // The caption's box from the tile's corner: it stands under the tile, centred on it.
    p["captionLeft"] = CaptionLeft() - Left();
    p["captionTop"] = CaptionTop() - Top();
    p["captionWidth"] = CaptionWidth();
    p["captionHeight"] = kCaptionHeight;
}

TMouseButton MouseButtonOf(int Button) {
    // Any number other than 1 or 2 counts as the left button.
    return Button == 2 ? TMouseButton::Right : Button == 1 ? TMouseButton::Middle : TMouseButton::Left;
}

int CaptionLabelWidth(const std::string& Caption) {
    // Width grows by 8 per byte of the caption and never falls below kTileSize; a 12-byte caption
    // takes 96 when that exceeds kTileSize.
    return std::max<int>(kTileSize, static_cast<int>(Caption.size()) * kCaptionCharWidth);
}

void InitTile(TVelaTable& Tile, const std::string& UnitIdText) {
    // Keeps the tile where it is and only sets its size; the unit id is parsed from text before
    // ResetTile runs.
    Tile.SetBounds(Tile.Left(), Tile.Top(), kTileSize, kTileSize);
    Tile.SetHint({});
    Tile.TileUnitId = TableNumberFromText(UnitIdText);
    ResetTile(Tile);
    Tile.Show();
}

void InitTile(TVelaTable& Tile, const std::string& UnitIdText, int GX, int GY) {
    InitTile(Tile, UnitIdText);
    Tile.TilePosition.GX = GX;
    Tile.TilePosition.GY = GY;
}

// TilePosition is applied here only; InitTile's overload stores it without moving the tile.
void PlaceTile(TVelaTable& Tile) {
    Tile.SetLeft(Tile.TilePosition.GX);
    Tile.SetTop(Tile.TilePosition.GY);
}

void LoadTileIcon(TVelaTable& Tile) {
    // An empty path clears the picture. Otherwise leading slashes are dropped, the path is
    // searched under the program folder with case ignored, and the address is set only when the
    // file is found.
    std::string relative = TileIconPath("", Tile.TileIcon);
    if (relative.empty()) {
        Tile.SetUrl("");
        return;
    }
    relative = relative.substr(relative.find_first_not_of('/'));
    if (os::FindFileIgnoringCase(os::ProgramFolder(), relative)) Tile.SetUrl("/" + relative);
}

void RedrawTile(TVelaTable& Tile) {
    LoadTileIcon(Tile);
    // The icon is loaded before the tile is moved.
    PlaceTile(Tile);
}

void RefreshTile(const TTableDb& Db, TVelaTable& Tile) {
    RecomputeTile(Db, Tile);
    RedrawTile(Tile);
}
