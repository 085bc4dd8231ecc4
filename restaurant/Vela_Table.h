#pragma once
// TVelaTable: one table tile of the floor plan, a 48 x 48 picture showing the table's status
// icon with a caption label under it. The tile carries its table's state (TTileState).
#include <string>

#include "platform/web/StdControls.h"
#include "restaurant/Table_State.h"

enum class TMouseButton { Left, Right, Middle };
// The button of a pointer event of the page (0 left, 1 middle, 2 right).
TMouseButton MouseButtonOf(int Button);

class TVelaTable : public web::Image, public TTileState {
public:
    TVelaTable(web::Control* Parent, std::string Name, web::ComponentOwner* Owner = nullptr);

    // The caption under the tile; made with the tile, freed by the tile's owner.
    web::Label* TileCaptionLabel = nullptr;
};

// Prepares a new tile of table UnitIdText: size, caption label, nothing known yet.
void InitTile(TVelaTable& Tile, const std::string& UnitIdText);
// The same for the hint panel's tile, placed at (GX, GY) on the panel.
void InitTile(TVelaTable& Tile, const std::string& UnitIdText, int GX, int GY);
// Tile at its position, caption label centred under it.
void PlaceTile(TVelaTable& Tile);
// The status icon as a served picture; a missing icon file leaves the picture as it was.
void LoadTileIcon(TVelaTable& Tile);
// Caption, icon and position.
void RedrawTile(TVelaTable& Tile);
// The full recomputation from the database, published to the cache, then drawn.
void RefreshTile(const TTableDb& Db, TVelaTable& Tile);
// The width a caption label takes for its text (the label sizes itself in the page).
int CaptionLabelWidth(const std::string& Caption);
