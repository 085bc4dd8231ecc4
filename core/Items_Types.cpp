/*
 * Edits the Items_Cat rows in a grid bound to the dataset db, which LoadData opens with the query
 * held as Msg1 item 1. The dataset hooks carry the rules: the insert, edit and delete hooks check
 * the Items_Types rights, and beforePost requires a name and gives a new row the next Item_id.
 * Each scroll runs CheckInUse, which makes the number and name fields read-only while Items rows
 * refer to the category, and InUse reads that state back. The toolbar buttons, with F3 and F5 as
 * shortcuts, drive find, goto, refresh, save, cancel, add, delete and print, and every change of
 * dataset state refreshes which buttons are enabled.
 */
#include "core/Items_Types.h"

#include "core/Ask_Dialogs.h"
#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Text.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/Name_Pair.h"
#include "core/Report_Print.h"
#include "platform/db/Dialect.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

constexpr MsgDef kFxItems[] = {
    {1, "من فضلك أدخل الإسم العربي أو الأجنبي.", "Please enter Arabic and English names."},
    {2, "لايمكن إلغاء هذا السجل لأنه مستخدم في البيانات الأخرى.",
     "Can't delete this record because it is already deployed."},
    {3, "سجل محدد", "Specific record"},
    {4, "رقم السجل", "Record no."},
    {5, "رقم السجل المحدد غير موجود.", "The specified record number not found."},
    {6, "بحث", "Find"},
    {7, "الاسم", "Name"},
};
// The load query is kept as a message item so that LoadData reads it through Msg1; both language
// texts are the same.
constexpr MsgDef kMsg1Items[] = {
    {1, "Select * From Items_Cat Order By Item_id", "Select * From Items_Cat Order By Item_id"},
};
const bool kFxRegistered = RegisterMsgTable("TItemsTypes.Fx", kFxItems);
const bool kMsg1Registered = RegisterMsgTable("TItemsTypes.Msg1", kMsg1Items);

// Locked and unlocked together; InUse reads the lock from Item_id alone.
const char* kLockedFields[] = {"Item_id", "Name_a", "Name_e"};

[[noreturn]] void NoRight() { TranslatedMsgAndAbort("You do not have permission to do this task"); }

void Require(const char* Action) {
    if (!CheckPermission(kItemsTypesKey, Action)) NoRight();
}

// Accepts only text that is wholly a number: "12" gives 12, "12a" gives 0 (2 of 3 characters
// used), "" gives 0 because stoi throws, and an out-of-range value gives 0. The caller treats 0 as
// not found.
int ToInt(const std::string& text) {
    try {
        std::size_t used = 0;
        int v = std::stoi(text, &used);
        return used == text.size() ? v : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

TItemsTypes::TItemsTypes()
    : web::Form("ItemsTypes"), Fx("ItemsTypes", "Fx", kFxItems), Msg1("ItemsTypes", "Msg1", kMsg1Items) {
    (void)kFxRegistered;
    (void)kMsg1Registered;
    AddMsgHolder(Fx);
    AddMsgHolder(Msg1);
    AddDataSet(db);
    SetBounds(0, 0, 760, 520);
    SetMinSize(560, 320);
    // The form sees F3 and F5 before the focused control does.
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    web::Panel* bar = AddFormHead(*this, web::BiText("Items Types", "أنواع الأصناف"), CaptionPanel);
    btnFind = ToolbarButton(bar, "btnFind", web::BiText("Find", "بحث"), 4, 76);
    btnFind->SetHint("بحث [F3]");
    btnGoto = ToolbarButton(bar, "btnGoto", web::BiText("Goto", "انتقال"), 84, 76);
    btnGoto->SetHint("سجل محدد  [F5]");
    btnRefresh = ToolbarButton(bar, "btnRefresh", web::BiText("Refresh", "تحديث"), 164, 76);
    btnRefresh->SetHint("تحديث   [CTR+F5]");
    btnSave = ToolbarButton(bar, "btnSave", web::BiText("Save", "حفظ"), 244, 76);
    btnCancel = ToolbarButton(bar, "btnCancel", web::BiText("Cancel", "إلغاء"), 324, 76);
    WorksOverRefusal(btnCancel);  // it discards what was typed, a refused text too
    btnAdd = ToolbarButton(bar, "btnAdd", web::BiText("Add", "إضافة"), 404, 76);
    btnDelete = ToolbarButton(bar, "btnDelete", web::BiText("Delete", "حذف"), 484, 76);
    btnPrint = ToolbarButton(bar, "btnPrint", web::BiText("Print", "طباعة"), 564, 76);
    btnClose = ToolbarButton(bar, "btnClose", web::BiText("Close", "خروج"), 644, 76);

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Client);
    // The number column is read-only in the grid; beforePost assigns it.
    G->AddColumn("Item_id", web::BiText("#", "#"), 60).readOnly = true;
    G->AddColumn("Name_a", web::BiText("الاسم", "الاسم"), 280);
    G->AddColumn("Name_e", web::BiText("Name", "Name"), 280);
    G->SetDataSet(&db);

    db.setName("db");
    db.beforeInsert = [](db::DataSet&) { Require("Add"); };
    db.beforeEdit = [](db::DataSet&) { Require("Edit"); };
    db.beforeDelete = [this](db::DataSet& ds) {
        Require("Delete");
        // Asked again here: a menu item may have taken the category since it was shown.
        if (DbCount("Items", "Cat_id=" + std::to_string(ds["Item_id"].asInteger())) > 0)
            MsgAndAbort(Fx.GetItem(2), this);
    };
    db.onNewRecord = [this](db::DataSet& ds) {
        // Unlocks the fields, which the previous row may have left locked, and sets 0 as the
        // number that beforePost replaces.
        SetFieldsWritable(true);
        ds["Item_id"].setAsInteger(0);
    };
    db.beforePost = [this](db::DataSet& ds) {
        // FillNamePair decides whether the names are enough; when it returns false, the post
        // aborts with message 1.
        if (!FillNamePair(ds)) MsgAndAbort(Fx.GetItem(1), this);
        // Only a row still numbered 0 draws a new number, so an existing row keeps its own.
        if (ds["Item_id"].asInteger() == 0) ds["Item_id"].setValue(DbNextID("Items_cat", "Item_id", ""));
        SetFieldsWritable(true);
    };
    db.afterScroll = [this](db::DataSet&) { CheckInUse(); };
    // One handler for all seven events, so the enabled state of Save, Cancel, Add and Delete
    // follows every change.
    for (db::DataSet::Event* e : {&db.afterInsert, &db.afterEdit, &db.afterPost, &db.afterCancel, &db.afterDelete,
                                  &db.afterOpen, &db.afterClose})
        *e = [this](db::DataSet&) { UpdateButtons(); };

    btnFind->OnClick = [this](web::Control&) {
        AskForText(
            [this](web::Form& f, int result) {
                // Runs only on OK; the dialog passed in is treated as a TUniFormAskFor to read its
                // text box.
                if (result == web::mrOk) FindName(static_cast<TUniFormAskFor&>(f).F1->Text());
            },
            Fx.GetItem(6), Fx.GetItem(7), false, "");
    };
    btnGoto->OnClick = [this](web::Control&) {
        AskForText(
            [this](web::Form& f, int result) {
                if (result == web::mrOk) GotoRecord(static_cast<TUniFormAskFor&>(f).F1->Text());
            },
            Fx.GetItem(3), Fx.GetItem(4), false, "");
    };
    btnRefresh->OnClick = [this](web::Control&) { LoadData(); };
    btnSave->OnClick = [this](web::Control&) {
        if (db.inEditMode()) db.post();
    };
    btnCancel->OnClick = [this](web::Control&) {
        if (db.inEditMode()) db.cancel();
    };
    btnAdd->OnClick = [this](web::Control&) {
        if (db.active()) db.insert();
    };
    btnDelete->OnClick = [this](web::Control&) { btnDeleteClick(); };
    btnPrint->OnClick = [this](web::Control&) { btnPrintClick(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };
    OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        // The tests run in order and the first match wins: F3 is Find, then F5 is Goto, then the
        // F5 test with the extra argument is Refresh.
        web::SpeedButton* b = k.Is("F3") ? btnFind : k.Is("F5") ? btnGoto : k.Is("F5", true) ? btnRefresh : nullptr;
        if (!b) return;
        k.handled = true;
        // The key is marked handled and the button's own click handler runs, so a key and a click
        // take one path.
        b->OnClick(*b);
    };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (NobodyLoggedIn()) {
            Close();
            return;
        }
        LoadData();
    };
}

void TItemsTypes::LoadData() {
    try {
        // Leaves edit mode before the reopen, so the query does not replace a row that is still in
        // edit.
        if (db.inEditMode()) db.checkBrowseMode();
        OpenClientQuery(db, Msg1.GetItem(1), false);
        G->Invalidate();
        UpdateButtons();
    } catch (const os::EAbort&) {
        // An abort is passed on to the caller's abort handling; any other error is shown with the
        // form's name in front.
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e, Name() + ": "), this);
    }
}

void TItemsTypes::UpdateButtons() {
    // Save and Cancel work only during an edit; Add and Delete only while the rows are open and no
    // edit is pending.
    const bool open = db.active(), editing = open && db.inEditMode();
    btnSave->SetEnabled(editing);
    btnCancel->SetEnabled(editing);
    btnAdd->SetEnabled(open && !editing);
    btnDelete->SetEnabled(open && !editing);
}

void TItemsTypes::SetFieldsWritable(bool Writable) {
    // A field that findField does not find is skipped.
    for (const char* name : kLockedFields)
        if (db::Field* f = db.findField(name)) f->setReadOnly(!Writable);
}

bool TItemsTypes::InUse() const {
    const db::Field* f = db.findField("Item_id");
    // True only when Item_id is read-only, so the answer is current only after CheckInUse has run
    // for this row.
    return f && f->readOnly();
}

void TItemsTypes::CheckInUse() {
    // Skipped for a row being inserted, so a new row stays writable. For example, 3 Items rows
    // with this Cat_id make the count 3, and the fields are locked.
    if (db.active() && !db.isEmpty() && db.state() != db::DataSetState::Insert) {
        const int id = db["Item_id"].asInteger();
        SetFieldsWritable(DbCount("Items", "Cat_id=" + std::to_string(id)) <= 0);
    }
    G->Invalidate();
    UpdateButtons();
}

void TItemsTypes::btnDeleteClick() {
    if (!db.active() || db.isEmpty()) return;
    // A quick refusal from the lock; beforeDelete counts the Items rows again before the row goes.
    if (InUse()) MsgAndAbort(Fx.GetItem(2), this);
    db.deleteRecord();
}

void TItemsTypes::LocateOrSay(int ItemId) {
    // Any pending edit is settled before the current row moves.
    if (db.active()) db.checkBrowseMode();
    // Number 0, whether from unreadable text or from no match, shows message 5 without a locate.
    if (!db.active() || ItemId == 0 || !db.locate("Item_id", db::Variant(ItemId))) ShowMsg(Fx.GetItem(5), this);
}

void TItemsTypes::GotoRecord(const std::string& Typed) { LocateOrSay(ToInt(os::Trim(Typed))); }

void TItemsTypes::FindName(const std::string& Typed) {
    // Any Arabic letter in the text searches Name_a; otherwise Name_e is searched.
    const std::string column = HasArabicLetters(Typed) ? "Name_a" : "Name_e";
    // The lowest number among the matches, so the same text always finds the same category.
    const db::Variant found = DbLookup("Items_Cat", "Min(Item_id)", column + " Like " + db::likeText(Typed + "*"));
    // No match gives a null result, which becomes 0 and so the not-found message.
    LocateOrSay(found.isNull() ? 0 : static_cast<int>(found.toInt()));
}

void TItemsTypes::btnPrintClick() {
    try {
        report::Report rep;
        // When LoadReport returns false, the print ends quietly.
        if (!LoadReport(rep, "ItemsTypes", -1)) return;
        // The report reads the editor's own dataset as "dr", so it prints the rows that are
        // loaded.
        rep.BindDataset("dr", std::make_shared<report::DataSetSource>(db));
        report::PreparedReport prepared = rep.Prepare();
        PrintReceipt(prepared);
    } catch (const std::exception&) {
        // A print that fails leaves the editor as it was.
    }
}

void ShowItemsTypes(int Mode) {
    // Asked at every opening: the session keeps the window once made, so its creation check runs once.
    if (NobodyLoggedIn() || !CheckPermission(kItemsTypesKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TItemsTypes>();
    f.Mode = Mode;
    f.Show();
}
