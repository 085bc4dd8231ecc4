/*
 * Draws the floor plan as a frame of table tiles and keeps it in step with the database.
 * LoadLayout uses the recalc lock to choose between rebuilding every tile from the rows
 * (RecalcAllTables), loading the cached state (LoadLayoutTables) or waiting for a recalc under
 * way; a database that cannot be reached starts ReloadTimer, which retries every five seconds.
 * Pointer handlers are made once and shared by the table tiles: a press selects a tile and shows
 * its hint, a left drag moves it and the release stores its place, a right press opens the table
 * menu. SelectedTile, Dragging and IgnoreNextMouseDown are the state these handlers share, and
 * removed tiles wait in retired_ until the next removal or rebuild frees them.
 */
#include "restaurant/Master_Layout.h"

#include <algorithm>

#include "core/Form_Prepare.h"
#include "platform/db/DbError.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/web/Dialogs.h"
#include "platform/web/ErrorText.h"
#include "platform/web/Session.h"
#include "restaurant/Bill_Form.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Recalc_Lock.h"

namespace {

struct TFxMessage {
    int Item;
    const char* Arabic;
    const char* English;
};
// Messages looked up by number through Fx in the plan's language; a number not listed gives an
// empty text.
const TFxMessage kFx[] = {
    {4, "سيتم إلغاء هذه الوحدة:", "Attempt to delete this unit:"},
    {8, "تم حذف هذه الوحدة بواسطة مستخدم أخر.", "This Unit has been deleted by another user!"},
    {9, "تم تغيير وقت النظام ", "System Data/Time Changed"},
};

const web::BiText kLoadFailed{"Error while loading Tables,please restart the application",
                              "خطأ فى تحميل الوحدات، من فضلك أعد تشغيل البرنامج"};
const web::BiText kDatabaseUnreachable{
    "The database cannot be reached at the moment. The tables are loaded by themselves as soon as it answers.",
    "تعذر الوصول إلى قاعدة البيانات حالياً. سيتم تحميل الطاولات تلقائياً فور استجابتها."};
// Interval of ReloadTimer, which retries LoadLayout while the database cannot be reached.
constexpr int kReloadIntervalMs = 5000;

// The database cannot be reached (down, restarting, the connection lost): a passing state. A
// session without a connection of its own (08003, "does not exist") waits for nothing.
bool DatabaseUnreachable(const std::exception& e) {
    auto* d = dynamic_cast<const db::DbError*>(&e);
    // Only a db::DbError can be passing; any other exception goes to the load-failed message.
    if (!d || d->sqlState() == "08003") return false;
    // Connection-failure states and any state beginning with 57 count as passing.
    return db::IsConnectionFailure(d->sqlState()) || d->sqlState().rfind("57", 0) == 0;
}

constexpr int kBoxOffset = 4;
// Off-plan position where the selection frame waits while no tile is shown as selected.
constexpr int kParked = -100;
constexpr const char* kTablesListKey = "Tables_List";

// Labels span the hint panel less an 8 pixel margin on each side; the caption is set only when its
// English text is given, so value labels start empty.
web::Label* HintLabel(web::Control* parent, const std::string& name, int top, web::BiText caption = {}) {
    auto* l = new web::Label(parent, name);
    l->SetBounds(8, top, kHintPanelWidth - 16, kHintLineHeight);
    l->SetAutoSize(false);
    if (!caption.en.empty()) l->SetCaption(std::move(caption));
    return l;
}

}  // namespace

TMasterLayout::TMasterLayout(web::Control* Parent) : web::Frame(Parent, "MasterLayout") {
    SetMirrorChildren(false);  // tiles map the room; they stand where they stand in every language

    ReloadTimer = new web::Timer(this, "ReloadTimer");
    ReloadTimer->SetInterval(kReloadIntervalMs);
    // Off until the database proves unreachable; WaitForDatabase starts it and a successful load
    // stops it.
    ReloadTimer->SetEnabled(false);
    ReloadTimer->OnTimer = [this](web::Control&) { LoadLayout(); };

    Box = new web::Image(this, "Box");
    // The selection frame starts parked, off the visible plan.
    Box->SetBounds(kParked, kParked, kSelectionBoxWidth, kSelectionBoxHeight);
    Box->SetStretch(true);
    Box->SetUrl("/files/Graphics/SelectionFrame.png");

    UniProgressBar1 = new web::ProgressBar(this, "UniProgressBar1");
    UniProgressBar1->SetAlign(web::Align::Bottom);
    UniProgressBar1->SetHeight(6);

    HinTUniPanel = new web::Panel(this, "HinTUniPanel");
    HinTUniPanel->SetBounds(0, 0, kHintPanelWidth, kHintPanelHeight);
    HinTUniPanel->SetColor("#ffffe1");
    HinTUniPanel->SetMirrorChildren(false);
    // The hint panel starts hidden; ShowTableHint shows it.
    HinTUniPanel->Hide();
    // Created by the first InitLayout; until then the hint has no tile to copy into.
    HintTile = nullptr;
    lblTableTitle = HintLabel(HinTUniPanel, "lblTableTitle", kHintTileHeight);
    // The three status lines start at top 0; FillHintPanel stacks the visible ones each time the
    // hint is filled.
    for (int i = 0; i < 3; ++i) lblStatusText[i] = HintLabel(HinTUniPanel, "lblStatusText" + std::to_string(i + 1), 0);

    RenTUniPanel = new web::Panel(HinTUniPanel, "RenTUniPanel");
    RenTUniPanel->SetBounds(0, 0, kHintPanelWidth, kHintBillBoxHeight);
    RenTUniPanel->SetBorder(false);
    HintLabel(RenTUniPanel, "lblBillIDCaption", 2, {"Bill #", "فاتورة رقم"});
    HintLabel(RenTUniPanel, "lblTotalCostCaption", 26, {"Bill Cost", "قيمة الفاتورة"});
    HintLabel(RenTUniPanel, "lblCreditsCaption", 50, {"Credits", "المدفوع"});
    HintLabel(RenTUniPanel, "lblDuesCaption", 74, {"Dues", "المتبقي"});
    lblBillID = HintLabel(RenTUniPanel, "lblBillID", 2);
    lblTotalCost = HintLabel(RenTUniPanel, "lblTotalCost", 26);
    lblCredits = HintLabel(RenTUniPanel, "lblCredits", 50);
    lblDues = HintLabel(RenTUniPanel, "lblDues", 74);
    for (web::Label* l : {lblBillID, lblTotalCost, lblCredits, lblDues}) l->SetAlignment(web::TextAlign::Right);

    UniTUniPanel = new web::Panel(HinTUniPanel, "UniTUniPanel");
    UniTUniPanel->SetBounds(0, 0, kHintPanelWidth, kHintTableBoxHeight);
    UniTUniPanel->SetBorder(false);
    HintLabel(UniTUniPanel, "lblSeatCountCaption", 16, {"Seat count", "عدد المقاعد"});
    lblSeatCount = HintLabel(UniTUniPanel, "lblSeatCount", 16);
    lblSeatCount->SetAlignment(web::TextAlign::Right);
    lblTableTitle->SetAlignment(web::TextAlign::Center);

    opMenu = new web::PopupMenu(this, "opMenu");
    int separators = 0;
    // Each menu item is stored at the index of its TTableMenuItem, which UpdateMenuState and
    // Menu_Click rely on when they walk MenuItems by index.
    for (const TTableMenuRow& row : TableMenuRows()) {
        auto* item = new web::MenuItem(opMenu, row.Name, {row.CaptionE, row.CaptionA});
        TTableMenuItem which = row.Item;
        item->OnClick = [this, which](web::Control&) { Menu_Click(which); };
        MenuItems[static_cast<std::size_t>(row.Item)] = item;
        // Separators get numbered names so every menu child stays distinct.
        if (row.SeparatorAfter) new web::MenuItem(opMenu, "opSeparator" + std::to_string(++separators), {"-"});
    }
    HinTUniPanel->Pointer().OnMouseLeave = [this](web::Control&) { HinTUniPanelMouseLeave(); };
    Box->SetDragGrid(1);
    Box->Pointer().OnEndDrag = [this](web::Control&, int left, int top) { BoxEndDrag(left, top); };
    // Moving over the plan outside a tile passes no tile, which hides the hint.
    Pointer().OnMouseMove = [this](web::Control&, const web::MouseEvent& e) { FormMouseMove(nullptr, e.x, e.y); };
    // The menu belongs to the plan: opened outside any tile it acts on the selected one.
    Pointer().OnMouseDown = [this](web::Control&, const web::MouseEvent& e) {
        if (MouseButtonOf(e.button) != TMouseButton::Right) return;
        UpdateMenuState();
        HideHint();
        if (SelectedTile) opMenu->PopupAt(*SelectedTile);
    };
    // Made once here and shared by every tile CreateTableTile makes, so tiles hold no handlers of
    // their own.
    MakeTileHandlers();
    PrepareFrame(*this);
}

void TMasterLayout::MakeTileHandlers() {
    // These handlers are shared only with TVelaTable tiles, so the sender is cast straight to one.
    auto tileOf = [](web::Control& sender) -> TVelaTable& { return static_cast<TVelaTable&>(sender); };
    web::PointerHandlers& h = tilePointer_;
    h.OnMouseDown = [this, tileOf](web::Control& sender, const web::MouseEvent& e) {
        FormMouseDown(tileOf(sender), MouseButtonOf(e.button), e.x, e.y);
    };
    h.OnMouseUp = [this, tileOf](web::Control& sender, const web::MouseEvent& e) {
        FormMouseUp(tileOf(sender), MouseButtonOf(e.button));
    };
    h.OnMouseEnter = [this, tileOf](web::Control& sender) { HoverTile(&tileOf(sender)); };
    // The page drags the tile on the grid; the release brings its new place (FormMouseUp).
    h.OnEndDrag = [this, tileOf](web::Control& sender, int, int) {
        TVelaTable& tile = tileOf(sender);
        // A locked plan puts the dragged tile back at its stored grid place; unlocked, FormMouseUp
        // stores the new place.
        if (DesktopLocked()) MoveTileTo(tile, tile.TilePosition.GX, tile.TilePosition.GY);
    };
    // A double click hides the hint and makes the next press skip selection and dragging.
    tileDblClick_ = [this](web::Control&) { Table_DoubleClick(); };
}

// --- services ---

TTableDb TMasterLayout::Db() const {
    const auto& s = FloorPlanServices();
    // With no Db service a default TTableDb is returned.
    return s.Db ? s.Db() : TTableDb{};
}

// The language follows the frame's right-to-left setting.
bool TMasterLayout::Arabic() const { return RightToLeft(); }

std::string TMasterLayout::Fx(int Item) const {
    for (const TFxMessage& m : kFx)
        if (m.Item == Item) return Arabic() ? m.Arabic : m.English;
    return {};
}

void TMasterLayout::ShowError(const std::string& Text) { web::MessageDlg(Text, web::MessageKind::Error); }

void TMasterLayout::ShowNotStored(const TTableDb& Db) {
    // With no connection the message is the text shown for a DbError with state 08003, the state
    // DatabaseUnreachable never treats as passing.
    if (Db.Conn) ShowError(Db.Conn->FailureUserText());
    else ShowError(web::ShownErrorText(db::DbError("", "08003"), Arabic()));
}

// --- loading ---

void TMasterLayout::InitLayout(int Width, int Height) {
    // The hint tile is built once and kept; later calls only reset the hint and the selection.
    if (!HintTile) {
        HintTile = new TVelaTable(HinTUniPanel, "HintTile");
        // Centred across the hint panel: half the panel width, rounded half-even, less half a
        // tile, 2 pixels from the top.
        InitTile(*HintTile, "", RoundHalfEven(kHintPanelWidth / 2.0) - kTileSize / 2, 2);
        PlaceTile(*HintTile);
    }
    ClearHint();
    HinTUniPanel->Hide();
    // A skip left over from an earlier double click must not eat the first press on the new
    // layout.
    IgnoreNextMouseDown = false;
    SetWidth(Width);
    SetHeight(Height);
    SelectedTile = nullptr;
    MoveBoxTo(kParked, kParked);
    HideHint();
}

void TMasterLayout::LoadLayout() {
    try {
        const auto& services = FloorPlanServices();
        // Settings are reloaded first, so the lock below and the locked-desktop flag see the
        // user's current values.
        if (services.ReloadUserSettings) services.ReloadUserSettings();
        SelectedTile = nullptr;
        MoveBoxTo(kParked, kParked);
        HideHint();
        TTableDb db = Db();
        TRecalcLock lock = ReadRecalcLock(db);
        // The lock read from the database is copied into the session's settings when there is a
        // Settings service.
        if (services.Settings) lock.ToSettings(services.Settings());
        TRecalcDecision decision = ChooseRecalc(lock, NowAsDateTimeInts());
        // A clock found going back is only reported; the choice below still goes ahead.
        if (decision.ClockWentBack) ShowError(Fx(9));
        switch (decision.Choice) {
            case TRecalcChoice::Recalc: RecalcAllTables(); break;
            case TRecalcChoice::Cached: LoadLayoutTables(); break;
            case TRecalcChoice::Wait: {
                // The bar counts waiting passes, one per callback, against a fixed range.
                UniProgressBar1->SetRange(0, 300000);
                int pass = 0;
                TRecalcWait w = WaitForRecalc(db, lock, {}, [&] { UniProgressBar1->SetPosition(++pass); });
                // A recalc that ended elsewhere leaves cache rows to load; otherwise this session
                // recalculates itself.
                if (w.Ended) LoadLayoutTables();
                else RecalcAllTables();
                break;
            }
        }
        FitToMainForm();
        // A successful load stops any retrying that WaitForDatabase started.
        ReloadTimer->SetEnabled(false);
    } catch (const std::exception& e) {
        // A passing database failure leaves the plan as it was and starts the retry timer.
        if (DatabaseUnreachable(e)) return WaitForDatabase();
        // Any other failure is told once: the plan no longer loads by itself (a box every tick).
        ReloadTimer->SetEnabled(false);
        ShowError(kLoadFailed.Pick(Arabic()));
    }
}

void TMasterLayout::WaitForDatabase() {
    if (ReloadTimer->Enabled()) return;  // told already; the timer goes on trying
    ShowError(kDatabaseUnreachable.Pick(Arabic()));
    ReloadTimer->SetEnabled(true);
}

void TMasterLayout::ClearTiles() {
    SelectedTile = nullptr;
    // Tiles retired earlier are freed first, then every live tile; SelectedTile is cleared
    // beforehand so it never points at a freed tile.
    FreeRetiredTiles();
    for (TVelaTable* t : Tiles) delete t;
    Tiles.clear();
}

void TMasterLayout::BuildTiles(const TTableRoom& Room, const std::function<void(TVelaTable&)>& LoadTileState) {
    ClearTiles();
    // The progress bar's range is the table count, and it advances once per tile.
    std::vector<std::string> ids = Room.UnitIds();
    UniProgressBar1->SetRange(0, static_cast<int>(ids.size()));
    int done = 0;
    for (const std::string& id : ids) {
        // Each tile is appended to Tiles before its state loads, so the callback's tile is already
        // on the plan.
        LoadTileState(*CreateTableTile(id, true));
        UniProgressBar1->SetPosition(++done);
    }
    // The first tile is selected so the frame and the menu have a target after every build.
    if (!Tiles.empty()) SelectTable(Tiles.front());
}

void TMasterLayout::RecalcAllTables() {
    TTableDb db = Db();
    const auto& services = FloorPlanServices();
    TAppSetupDataRec scratch;
    // Without a Settings service the recalc marks go into a local record that is then dropped.
    TAppSetupDataRec& settings = services.Settings ? services.Settings() : scratch;
    MarkRecalcStart(db, settings);
    auto build = [&](const TTableRoom& room) {
        BuildTiles(room, [&](TVelaTable& tile) {
            RecomputeTileFrom(db, tile, room);
            RedrawTile(tile);
        });
    };
    // A room loaded for the first time writes a position and a cache row per table: one
    // commit for all of them rather than one each. A room loaded before writes only what
    // changed, each write on its own, and takes no lock for its reads.
    const TTableRoom room(db, std::nullopt, true);
    db::Connection* c = db.Conn ? db.Conn->Connection() : nullptr;
    // A transaction of its own is opened only on a live connection not already inside one and for
    // a room not yet published; otherwise the room read above is built directly.
    if (c && !c->inTransaction() && !room.Published()) {
        db::PostScope::run(*c, [&] {
            // Sessions logging in together all find the room new: each reads it again under
            // the lock, so that only the first writes the rows and the others find them.
            const TTableRoom locked(db, std::nullopt, true);
            build(locked);
        });
    } else {
        build(room);
    }
    MarkRecalcEnd(db, settings);
}

void TMasterLayout::LoadLayoutTables() {
    TTableDb db = Db();
    const TTableRoom room(db, std::nullopt, false);
    BuildTiles(room, [&](TVelaTable& tile) {
        bool deleted = false;
        // A tile is redrawn only when its cached state changed.
        if (RefreshTileFrom(db, tile, room, deleted)) RedrawTile(tile);
    });
}

TVelaTable* TMasterLayout::CreateTableTile(const std::string& UnitIdText, bool Append) {
    // Named by table number (and a sequence, as a removed tile may still exist for a moment).
    auto* tile = new TVelaTable(
        this, "Tile_" + std::to_string(TableNumberFromText(UnitIdText)) + "_" + std::to_string(++tileSeq_));
    InitTile(*tile, UnitIdText);
    tile->SharePointer(tilePointer_);
    // A locked desktop gives the tile a grid of 0; SyncDragGrid keeps this in step on every press.
    tile->SetDragGrid(DesktopLocked() ? 0 : kDragGrid);
    tile->OnDblClick.Share(tileDblClick_);
    // Without Append the tile is not in Tiles, so ClearTiles does not free it.
    if (Append) Tiles.push_back(tile);
    return tile;
}

TVelaTable* TMasterLayout::FindTableById(int UnitId) {
    // Tiles are searched in order; the first with the number wins.
    for (TVelaTable* t : Tiles)
        if (t->TileUnitId == UnitId) return t;
    return nullptr;
}

TVelaTable* TMasterLayout::FindTableByText(const std::string& Text) {
    // A plan still waiting for the database tries at once; while it cannot load, no table is
    // "incorrect": the user is told why the plan is empty instead.
    if (ReloadTimer->Enabled()) {
        // One immediate load attempt; a success disables the timer, which is how the check below
        // knows.
        LoadLayout();
        if (ReloadTimer->Enabled()) {
            ShowError(kDatabaseUnreachable.Pick(Arabic()));
            // The caller's action is aborted after the message, so no lookup runs on an empty
            // plan.
            throw os::EAbort();
        }
    }
    return FindTableById(TableNumberFromText(Text));
}

void TMasterLayout::FitToMainForm() {
    const auto& services = FloorPlanServices();
    if (!services.MainFormClientSize) return;
    // The current size is passed in and replaced by the main form's client size.
    int w = Width(), h = Height();
    services.MainFormClientSize(w, h);
    // The plan holds every table: one placed beyond a smaller screen is reached by scrolling.
    constexpr int kEdge = 8;
    for (const TVelaTable* t : Tiles) {
        // Each tile widens the plan to its right edge plus 8 and deepens it to the further down of
        // its body and caption bottoms plus 8; a tile at Left 700 and 80 wide makes the plan at
        // least 788 wide.
        w = std::max(w, t->Left() + t->Width() + kEdge);
        h = std::max(h, std::max(t->Top() + t->Height(), t->CaptionTop() + t->CaptionHeight()) + kEdge);
    }
    SetWidth(w);
    SetHeight(h);
}

// --- selection and refresh ---

void TMasterLayout::MoveBoxTo(int Left, int Top) {
    Box->SetLeft(Left);
    Box->SetTop(Top);
}

void TMasterLayout::SelectTable(TVelaTable* Tile) {
    // A null tile keeps the current selection and only puts the frame back on it.
    if (Tile) SelectedTile = Tile;
    // The frame stands kBoxOffset up and to the left of the tile's corner.
    if (SelectedTile) MoveBoxTo(SelectedTile->Left() - kBoxOffset, SelectedTile->Top() - kBoxOffset);
}

void TMasterLayout::RefreshOrAddTable(const db::Variant& UnitId) {
    HideHint();
    // The number comes from the value itself when it is numeric, from its text otherwise.
    int id = UnitId.isNumeric() ? UnitId.toInt() : TableNumberFromText(UnitId.toString());
    TVelaTable* tile = FindTableById(id);
    // A table unknown to the plan gets a new tile before it is refreshed.
    if (!tile) tile = CreateTableTile(std::to_string(id), true);
    RefreshTile(Db(), *tile);
    SelectTable(tile);
    FitToMainForm();
}

void TMasterLayout::RefreshTable(int UnitId) {
    HideHint();
    // Unknown tables are ignored; the plan is still refitted.
    if (TVelaTable* tile = FindTableById(UnitId)) RefreshTile(Db(), *tile);
    FitToMainForm();
}

// --- pointer ---

void TMasterLayout::MoveTileTo(TVelaTable& Tile, int Left, int Top) {
    Tile.SetLeft(Left);
    Tile.SetTop(Top);
}

void TMasterLayout::PopupMenuAt(TVelaTable& Tile) {
    UpdateMenuState();
    HideHint();             // the menu stands where the hint would
    opMenu->PopupAt(Tile);  // below the tile, wherever the plan stands on the page
    SelectTable(&Tile);
}

void TMasterLayout::FormMouseDown(TVelaTable& Tile, TMouseButton Button, int X, int Y) {
    // The drag grid is set again on every press, so a change of the locked-desktop setting applies
    // without a reload.
    SyncDragGrid();
    // The press after a double click only clears the flag.
    if (IgnoreNextMouseDown) {
        IgnoreNextMouseDown = false;
        return;
    }
    SelectedTile = &Tile;
    MouseDownX = X;
    MouseDownY = Y;
    // Only the left button starts a drag; a right press still selects and shows the hint.
    if (Button == TMouseButton::Left) Dragging = true;
    MoveBoxTo(Tile.Left() - kBoxOffset, Tile.Top() - kBoxOffset);
    ShowTableHint(Tile);
    // the hint may have found the table deleted and taken its tile off the plan
    if (Button == TMouseButton::Right && SelectedTile == &Tile) PopupMenuAt(Tile);
}

bool TMasterLayout::DesktopLocked() const {
    const auto& services = FloorPlanServices();
    // Without a Settings service the desktop counts as unlocked.
    return services.Settings && services.Settings().LockDesktop;
}

void TMasterLayout::SyncDragGrid() {
    const int grid = DesktopLocked() ? 0 : kDragGrid;
    for (TVelaTable* t : Tiles) t->SetDragGrid(grid);
}

void TMasterLayout::HoverTile(TVelaTable* Tile) {
    if (!Tile) {
        HideHint();
        return;
    }
    // No hint is rebuilt while dragging or while the hint already shows this table.
    if (Dragging || (HintTile && HinTUniPanel->Visible() && HintTile->TileUnitId == Tile->TileUnitId)) return;
    MoveBoxTo(Tile->Left() - kBoxOffset, Tile->Top() - kBoxOffset);
    ShowTableHint(*Tile);
}

void TMasterLayout::FormMouseMove(TVelaTable* Tile, int X, int Y) {
    HoverTile(Tile);
    // Movement moves the selected tile only during an unlocked left drag.
    if (DesktopLocked() || !Dragging || !SelectedTile) return;
    // The press point saved by FormMouseDown goes to SnapDraggedTile together with the pointer and
    // the tile's corner.
    TPoint p = SnapDraggedTile({SelectedTile->Left(), SelectedTile->Top()}, {X, Y}, {MouseDownX, MouseDownY});
    MoveTileTo(*SelectedTile, p.X, p.Y);
    HideHint();
    // the selection frame follows the dragged tile (hiding the hint parks it)
    MoveBoxTo(p.X - kBoxOffset, p.Y - kBoxOffset);
}

void TMasterLayout::DropSelectedTile(int Left, int Top) {
    // Callers check SelectedTile first; it must not be null here.
    TVelaTable& tile = *SelectedTile;
    // The drop is clamped to the plan's size before it is stored.
    TPoint p = ClampDroppedTile({Left, Top}, Width(), Height());
    // A place the database did not take puts the tile back at its stored grid position.
    if (!StorePositions({&tile}, {p})) p = {tile.TilePosition.GX, tile.TilePosition.GY};
    MoveTileTo(tile, p.X, p.Y);
    MoveBoxTo(p.X - kBoxOffset, p.Y - kBoxOffset);
    ShowTableHint(tile);
}

bool TMasterLayout::StorePositions(const std::vector<TVelaTable*>& Moved, const std::vector<TPoint>& To) {
    // Moved and To are matched by index, so To needs at least as many points as Moved.
    auto place = [&](const std::vector<TPoint>& at) {
        for (std::size_t i = 0; i < Moved.size(); ++i) {
            // The grid position and the icon position are set together.
            Moved[i]->TilePosition.GX = Moved[i]->TileIcon.GX = at[i].X;
            Moved[i]->TilePosition.GY = Moved[i]->TileIcon.GY = at[i].Y;
        }
    };
    std::vector<TPoint> stored;
    // The stored positions are kept so either failure path can put every tile back.
    for (const TVelaTable* t : Moved) stored.push_back({t->TilePosition.GX, t->TilePosition.GY});
    const TTableDb db = FreshDb();
    // The tiles hold their new places while SyncTilePosition runs on each of them.
    place(To);
    bool done = false;
    try {
        // The writes run inside Whole and stop at the first tile that is not synced.
        done = db.Whole([&] {
            for (TVelaTable* t : Moved)
                if (!SyncTilePosition(db, *t)) return false;
            return true;
        });
    } catch (...) {
        // An exception also puts the places back before it goes on to the caller.
        place(stored);
        throw;
    }
    if (done) return true;
    // A place the tiles only hold here would be written by a later load: they go back.
    place(stored);
    ShowNotStored(db);
    return false;
}

TTableDb TMasterLayout::FreshDb() const {
    TTableDb db = Db();
    // A failure left from an earlier action is cleared so ShowNotStored reports only this one.
    if (db.Conn) db.Conn->ClearError();
    return db;
}

void TMasterLayout::FormMouseUp(TVelaTable& Tile, TMouseButton Button) {
    // A release without a drag does nothing; Dragging is set only by a left press.
    if (!Dragging) return;
    Dragging = false;
    // A right release during a drag opens the menu instead of dropping.
    if (Button == TMouseButton::Right) {
        PopupMenuAt(Tile);
        return;
    }
    // A left release stores the tile at the place the drag left it.
    if (SelectedTile) DropSelectedTile(SelectedTile->Left(), SelectedTile->Top());
}

void TMasterLayout::Table_DoubleClick() {
    HideHint();
    Dragging = false;
    // The flag makes the next press skip selection and dragging.
    IgnoreNextMouseDown = true;
}

void TMasterLayout::BoxEndDrag(int Left, int Top) {
    // Dragging the selection frame drops the selected tile at the frame's new corner.
    if (SelectedTile) DropSelectedTile(Left, Top);
}

// Leaving the panel only hides it; the hint tile and labels keep their contents until the next
// fill.
void TMasterLayout::HinTUniPanelMouseLeave() { HinTUniPanel->Hide(); }

// --- hint ---

void TMasterLayout::ClearHint() {
    for (web::Label* l : lblStatusText) l->SetCaption({});
    for (web::Label* l : {lblBillID, lblTotalCost, lblCredits, lblDues, lblTableTitle, lblSeatCount}) l->SetCaption({});
}

void TMasterLayout::HideHint() {
    // The frame is parked even when no hint is up.
    MoveBoxTo(kParked, kParked);
    if (!HinTUniPanel->Visible()) return;
    // The hint tile is reset through ShowOnHintTile(nullptr) before the labels are emptied.
    if (HintTile) ShowOnHintTile(nullptr);
    ClearHint();
    HinTUniPanel->Hide();
}

void TMasterLayout::ShowOnHintTile(const TTileState* Source) {
    const int before = HintTile->TileUnitId;
    CopyTile(*HintTile, Source);
    // TableChanged runs only when the copy brings another table number.
    if (HintTile->TileUnitId != before) HintTile->TableChanged();
    RedrawTile(*HintTile);
}

void TMasterLayout::FillHintPanel() {
    THintContent h = FillHint(*HintTile, Arabic());
    lblTableTitle->SetCaption(h.Title);
    lblSeatCount->SetCaption(h.SeatCount);
    for (int i = 0; i < 3; ++i) lblStatusText[i]->SetCaption(h.Lines[i]);
    lblBillID->SetCaption(h.BillID);
    lblTotalCost->SetCaption(h.TotalCost);
    lblCredits->SetCaption(h.Credits);
    lblDues->SetCaption(h.Dues);

    // Visible parts stack below the hint tile in order: title, status lines, bill box, table box.
    // With only the title and bill box shown, the title sits at kHintTileHeight and the bill box
    // at kHintTileHeight plus kHintTitleHeight.
    int top = kHintTileHeight;
    auto stack = [&top](web::Control* c, bool visible, int height) {
        c->SetVisible(visible);
        if (!visible) return;
        c->SetTop(top);
        top += height;
    };
    stack(lblTableTitle, h.ShowTitle, kHintTitleHeight);
    for (int i = 0; i < 3; ++i) stack(lblStatusText[i], h.ShowLine[i], kHintLineHeight);
    stack(RenTUniPanel, h.ShowBillBox, kHintBillBoxHeight);
    stack(UniTUniPanel, h.ShowTableBox, kHintTableBoxHeight);
    // The panel's height is taken from FillHint, not from the stacked total.
    HinTUniPanel->SetHeight(h.Height);
}

void TMasterLayout::PlaceHintPanel() {
    // Without a selected tile the panel keeps its place.
    if (!SelectedTile) return;
    TPoint p = PlaceHint({SelectedTile->Left(), SelectedTile->Top()}, HinTUniPanel->Width(), HinTUniPanel->Height(),
                         Width(), Height());
    HinTUniPanel->SetLeft(p.X);
    HinTUniPanel->SetTop(p.Y);
}

void TMasterLayout::ShowTableHint(TVelaTable& Tile) {
    bool deleted = false;
    // The tile is reread only when the database shows a change; a table found deleted sets
    // deleted.
    if (RefreshTileIfChanged(Db(), Tile, deleted)) RedrawTile(Tile);
    if (deleted) {
        HinTUniPanel->Hide();
        web::MessageDlg(Fx(8), web::MessageKind::Info);
        // The tile is only taken off the plan: no rows are deleted and nobody is asked.
        DeleteTable(std::to_string(Tile.TileUnitId), false, false);
        HideHint();
        return;
    }
    // The hint is rebuilt only when hidden, on another table, or when the tile's last update time
    // or date differs; otherwise it is only moved.
    if (!HinTUniPanel->Visible() || HintTile->TileUnitId != Tile.TileUnitId ||
        HintTile->TileLastUpdate.Time != Tile.TileLastUpdate.Time ||
        HintTile->TileLastUpdate.Date != Tile.TileLastUpdate.Date) {
        PlaceHintPanel();
        HinTUniPanel->Show();
        ShowOnHintTile(&Tile);
        FillHintPanel();
    }
    PlaceHintPanel();
}

// --- menu ---

void TMasterLayout::UpdateMenuState() {
    if (!SelectedTile) {
        for (web::MenuItem* item : MenuItems) item->SetEnabled(false);
        return;
    }
    // The tile is refreshed from the database first so the enabling reflects the table's current
    // state.
    RefreshTile(Db(), *SelectedTile);
    auto enabled = TableMenuEnabling(*SelectedTile);
    for (std::size_t i = 0; i < MenuItems.size(); ++i) MenuItems[i]->SetEnabled(enabled[i]);
}

void TMasterLayout::Menu_Click(TTableMenuItem Item) {
    HideHint();
    if (!SelectedTile) return;
    TVelaTable& tile = *SelectedTile;
    const TTableDb db = FreshDb();
    // The item's work is done first; the tile is then redrawn and the enabling recomputed from the
    // tile as it now is.
    TTableAction action = PerformTableMenuItem(db, tile, Item);
    RedrawTile(tile);
    for (std::size_t i = 0; i < MenuItems.size(); ++i)
        MenuItems[i]->SetEnabled(TableMenuItemEnabled(tile, static_cast<TTableMenuItem>(i)));
    const int unit = tile.TileUnitId;
    switch (action) {
        case TTableAction::Nothing:
        case TTableAction::Refreshed: break;
        case TTableAction::NotStored: ShowNotStored(db); break;
        // Forms open through their registered openers; one not registered opens nothing.
        case TTableAction::OpenBill: OpenTableForm(TTableForm::RestInvoice, unit); break;
        case TTableAction::OpenTakenBill:
            web::MessageDlg(kMsgTableTaken.Pick(Arabic()), web::MessageKind::Info);
            OpenTableForm(TTableForm::RestInvoice, unit);
            break;
        case TTableAction::CollectVoucher: OpenTableForm(TTableForm::CollectForBill, unit); break;
        case TTableAction::OutlayVoucher: OpenTableForm(TTableForm::OutlayForBill, unit); break;
        case TTableAction::EditTable: OpenTableForm(TTableForm::TablesList, unit); break;
        case TTableAction::ConfirmDelete: DeleteTable(std::to_string(unit), true, true); break;
    }
    FitToMainForm();
}

void TMasterLayout::FreeRetiredTiles() {
    for (TVelaTable* t : retired_) delete t;
    retired_.clear();
}

void TMasterLayout::RemoveTile(TVelaTable* Tile) {
    Tile->Hide();
    // Hidden and moved off the plan at once, since the tile itself is freed only later.
    Tile->SetLeft(-1000);
    // Removing the selected tile also ends any drag and parks the frame.
    if (SelectedTile == Tile) {
        SelectedTile = nullptr;
        Dragging = false;
        MoveBoxTo(kParked, kParked);
        HideHint();
    }
    Tiles.erase(std::remove(Tiles.begin(), Tiles.end(), Tile), Tiles.end());
    // The tile's own event may be running (a touch that found the table deleted): it is freed
    // with the next removal or rebuild, not under its own handler.
    FreeRetiredTiles();
    retired_.push_back(Tile);
    // Another tile is selected so the plan keeps a target.
    if (!SelectedTile && !Tiles.empty()) SelectTable(Tiles.front());
}

void TMasterLayout::DeleteTable(const std::string& UnitIdText, bool Ask, bool DeleteRows) {
    HideHint();
    const int unit = TableNumberFromText(UnitIdText);
    // A table not on the plan is ignored, with no question and no delete.
    if (!FindTableById(unit)) return;
    // Without DeleteRows only the tile goes: no right is checked and the database is not touched.
    if (!DeleteRows) {
        RemoveTile(FindTableById(unit));
        return;
    }
    const auto& services = FloorPlanServices();
    // The right is checked only when a CheckPermission service is set.
    if (services.CheckPermission && !services.CheckPermission(kTablesListKey, "Delete")) {
        ShowError(Arabic() ? "ليس لديك صلاحية الحذف" : "You have no right to delete tables");
        return;
    }
    // The tile is looked up again when the answer comes: the plan may have changed meanwhile.
    auto remove = [this, unit] {
        TVelaTable* tile = FindTableById(unit);
        if (!tile) return;
        // DeleteTableRows decides; a refusal or a delete not stored keeps the tile and redraws it.
        const TTableDb db = FreshDb();
        switch (DeleteTableRows(db, *tile)) {
            case TTableDeletion::Deleted: RemoveTile(tile); return;
            case TTableDeletion::NotStored: ShowNotStored(db); break;
            case TTableDeletion::Refused: break;
        }
        RedrawTile(*tile);
    };
    if (!Ask) {
        remove();
        return;
    }
    web::ConfirmDlg(Fx(4) + " " + std::to_string(unit), [remove](int result) {
        if (result == 6) remove();
    });
}

// --- arrangement ---

void TMasterLayout::ArrangeTables(int Mode) {
    if (Tiles.empty()) return;
    // The selection is dropped before the tiles move and set again on the first tile at the end.
    SelectedTile = nullptr;
    HideHint();
    std::vector<TVelaTable*> order = Tiles;
    // Mode 1 first reorders Tiles itself by type; any other mode keeps the plan's order.
    if (Mode == 1) {
        std::vector<const TTileState*> states(Tiles.begin(), Tiles.end());
        std::vector<TVelaTable*> sorted;
        for (std::size_t i : ArrangeOrderByType(states, Arabic())) sorted.push_back(Tiles[i]);
        order = Tiles = sorted;
    }
    std::vector<TArrangeItem> items;
    for (TVelaTable* t : order) {
        // Each tile gives ArrangePositions its caption width and its type name in the plan's
        // language.
        const StaticInfoRec& info = t->TileStaticInfo;
        items.push_back({t->CaptionWidth(), Arabic() ? info.UnitType_Name_A : info.UnitType_Name_E});
    }
    std::vector<TPoint> corners = ArrangePositions(items, Width(), Mode == 1);
    // The new places are stored together or not at all.
    if (StorePositions(order, corners))
        for (std::size_t i = 0; i < order.size(); ++i) MoveTileTo(*order[i], corners[i].X, corners[i].Y);
    // Tiles is not empty here, as checked at the top.
    SelectTable(Tiles.front());
    FitToMainForm();
}

void RegisterMasterLayoutFrame() {
    // The factory builds the plan wherever a frame of kFloorPlanFrameClass is asked for.
    web::RegisterFrameClass(kFloorPlanFrameClass, [](web::Control* parent) { return new TMasterLayout(parent); });
}
