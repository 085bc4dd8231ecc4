#pragma once
// What the main form asks of the floor plan it hosts. The floor plan is a frame of a higher
// layer, created by its registered class name inside the main form's scroll box; the main
// form reaches it only through this interface, by table number or by tile. TVelaTable (one
// tile) is defined by the floor plan; here it is only named.
#include <string>

#include "platform/db/Variant.h"
#include "platform/web/Frame.h"

class TVelaTable;

// The registered class name of the floor-plan frame.
inline constexpr const char* kFloorPlanFrameClass = "TMasterLayOut";

class TFloorPlan {
public:
    virtual ~TFloorPlan() = default;
    virtual void InitLayout(int Width, int Height) = 0;
    virtual void LoadLayout() = 0;
    virtual TVelaTable* FindTableById(int UnitId) = 0;
    virtual TVelaTable* FindTableByText(const std::string& Text) = 0;
    virtual void SelectTable(TVelaTable* Tile) = 0;
    virtual void RefreshOrAddTable(const db::Variant& UnitId) = 0;
    virtual void ArrangeTables(int Mode) = 0;
    // Tiles are draggable in the browser unless the user's desktop is locked; called when
    // the user locks or unlocks it.
    virtual void SyncDragGrid() = 0;
};

// The frame hosted until the floor plan itself is registered under kFloorPlanFrameClass: it
// shows nothing and has no tables.
class TEmptyFloorPlanFrame : public web::Frame, public TFloorPlan {
public:
    explicit TEmptyFloorPlanFrame(web::Control* Parent) : web::Frame(Parent, "MasterLayout") {}
    void InitLayout(int, int) override {}
    void LoadLayout() override {}
    TVelaTable* FindTableById(int) override { return nullptr; }
    TVelaTable* FindTableByText(const std::string&) override { return nullptr; }
    void SelectTable(TVelaTable*) override {}
    void RefreshOrAddTable(const db::Variant&) override {}
    void ArrangeTables(int) override {}
    void SyncDragGrid() override {}
};
