#pragma once
// TVelaTable: one table tile of the floor plan, a 48 x 48 picture showing the table's status
// icon with its caption drawn under it. The tile carries its table's state (TTileState).
// A plan holds thousands of tiles in every session: the tile is one control (the caption is
// part of it, not a label of its own), and its icon and caption are texts shared by all tiles.
#include <string>

#include "platform/web/Control.h"
#include "restaurant/Table_State.h"

enum class TMouseButton { Left, Right, Middle };
// The button of a pointer event of the page (0 left, 1 middle, 2 right).
TMouseButton MouseButtonOf(int Button);

class TVelaTable : public web::Control, public TTileState {
public:
    TVelaTable(web::Control* Parent, std::string Name, web::ComponentOwner* Owner = nullptr);
    const char* Kind() const override { return "tile"; }

    // The picture's address ("" when no icon is shown).
    const std::string& Url() const { return url_; }
    void SetUrl(const std::string& Url);
    // The caption under the tile (its table's number), and the box it takes in the tile's
    // parent. The hint's tile, which shows one table after another, is drawn again by
    // TableChanged when it takes another table's state.
    std::string Caption() const;
    void TableChanged();
    int CaptionLeft() const;
    int CaptionTop() const;
    int CaptionWidth() const;
    int CaptionHeight() const;

protected:
    void WriteProps(web::json& p) const override;

private:
    TSharedText url_;
};

// Prepares a new tile of table UnitIdText: size, nothing known yet.
void InitTile(TVelaTable& Tile, const std::string& UnitIdText);
// The same for the hint panel's tile, placed at (GX, GY) on the panel.
void InitTile(TVelaTable& Tile, const std::string& UnitIdText, int GX, int GY);
// Tile at its position (the caption goes with it).
void PlaceTile(TVelaTable& Tile);
// The status icon as a served picture; a missing icon file leaves the picture as it was.
void LoadTileIcon(TVelaTable& Tile);
// Caption, icon and position.
void RedrawTile(TVelaTable& Tile);
// The full recomputation from the database, published to the cache, then drawn.
void RefreshTile(const TTableDb& Db, TVelaTable& Tile);
// The width a caption takes for its text.
int CaptionLabelWidth(const std::string& Caption);
