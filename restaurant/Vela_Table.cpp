#include "restaurant/Vela_Table.h"

#include <filesystem>

#include "platform/os/Paths.h"
#include "restaurant/Master_Layout_Rules.h"

namespace {

constexpr int kCaptionHeight = 22;
constexpr int kCaptionCharWidth = 8;

void PrepareCaption(TVelaTable& Tile) {
    web::Label* label = Tile.TileCaptionLabel;
    label->SetBounds(Tile.Left(), Tile.Top() + kTileSize + 2, kTileSize, kCaptionHeight);
    label->SetAutoSize(false);
    label->SetAlignment(web::TextAlign::Center);
    label->SetHint({});
}

}  // namespace

TVelaTable::TVelaTable(web::Control* Parent, std::string Name, web::ComponentOwner* Owner)
    : web::Image(Parent, Name, Owner) {
    TileCaptionLabel = new web::Label(Parent, Name + "_Caption", Owner);
}

TMouseButton MouseButtonOf(int Button) {
    return Button == 2 ? TMouseButton::Right : Button == 1 ? TMouseButton::Middle : TMouseButton::Left;
}

int CaptionLabelWidth(const std::string& Caption) {
    return std::max<int>(kTileSize, static_cast<int>(Caption.size()) * kCaptionCharWidth);
}

void InitTile(TVelaTable& Tile, const std::string& UnitIdText) {
    Tile.SetBounds(Tile.Left(), Tile.Top(), kTileSize, kTileSize);
    Tile.SetHint({});
    Tile.SetStretch(true);
    Tile.TileUnitId = TableNumberFromText(UnitIdText);
    PrepareCaption(Tile);
    ResetTile(Tile);
    Tile.Show();
    Tile.TileCaptionLabel->Show();
}

void InitTile(TVelaTable& Tile, const std::string& UnitIdText, int GX, int GY) {
    InitTile(Tile, UnitIdText);
    Tile.TilePosition.GX = GX;
    Tile.TilePosition.GY = GY;
}

void PlaceTile(TVelaTable& Tile) {
    Tile.SetLeft(Tile.TilePosition.GX);
    Tile.SetTop(Tile.TilePosition.GY);
    web::Label* label = Tile.TileCaptionLabel;
    TPoint p = CaptionLabelPosition(Tile.Left(), Tile.Top(), label->Width());
    label->SetLeft(p.X);
    label->SetTop(p.Y);
}

void LoadTileIcon(TVelaTable& Tile) {
    std::string relative = TileIconPath("", Tile.TileIcon);
    if (relative.empty()) {
        Tile.SetUrl("");
        return;
    }
    relative = relative.substr(relative.find_first_not_of('/'));
    if (os::FindFileIgnoringCase(os::ProgramFolder(), relative)) Tile.SetUrl("/" + relative);
}

void RedrawTile(TVelaTable& Tile) {
    std::string caption = TileCaption(Tile);
    Tile.TileCaptionLabel->SetCaption(caption);
    Tile.TileCaptionLabel->SetWidth(CaptionLabelWidth(caption));
    LoadTileIcon(Tile);
    PlaceTile(Tile);
}

void RefreshTile(const TTableDb& Db, TVelaTable& Tile) {
    RecomputeTile(Db, Tile);
    RedrawTile(Tile);
}
