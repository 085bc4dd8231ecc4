/*
 * Runs the session's editor of lookup lists over two datasets, db for the lists and DB2 for the
 * entries of the current list. Scrolling db reloads DB2 through LoadEntries, and every DB2 state
 * change ends in UpdateButtons, so the toolbar follows the grid. DB2's hooks enforce the rules:
 * rights before insert, edit and delete, a name before a post, and a per-list number for each new
 * entry. ShowSetupList checks rights, then reloads and shows the one form the session keeps.
 */
#include "core/Setup_list_Form.h"

#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/Name_Pair.h"
#include "core/Report_Print.h"
#include "platform/os/Abort.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Dialogs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

// Entries keyed by number with Arabic and English text; Fx.GetItem(3) is the missing-name refusal
// raised before a post.
constexpr MsgDef kFxItems[] = {
    {2, "سيتم حذف هذا السجل", "This record will be deleted"},
    {3, "مطلوب اسم القائمة", " Lis name  required"},
    {4, "لا يمكن الغاء هذا البيان لانه مستخدم بالفعل ", "This record can't be deleted because it's aleady used"},
    {5, "هذا الحقل موجود بالفعل.", "This Field alredy exist."},
    {6, "مطلوب اسم البند", "Band Name required"},
};
// Registered during static initialisation; the constructor names this value so it stays
// referenced.
const bool kFxRegistered = RegisterMsgTable("TSetupList.Fx", kFxItems);

// The list whose entries may never be deleted from this editor.
constexpr int kUndeletableList = 1;

// Shows the translated refusal and throws an abort, so the insert, edit, post or delete that
// called it does not happen.
[[noreturn]] void NoRight() { TranslatedMsgAndAbort("You do not have permission to do this task"); }

}  // namespace

TSetupList::TSetupList() : web::Form("SetupList"), Fx("SetupList", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    AddDataSet(db);
    AddDataSet(DB2);
    SetBounds(0, 0, 860, 560);
    SetMinSize(600, 360);
    SetCloseOnEscape(true);
    SetMaybeStoredText(
        {"The connection to the database was lost while the entry was being stored; it may have been stored. Close "
         "the lists and open them again to see the entries as stored.",
         "انقطع الاتصال بقاعدة البيانات أثناء حفظ البند، وقد يكون حُفظ. أغلق القوائم وافتحها مرة أخرى لترى البنود كما "
         "حُفظت."});
    web::Panel* bar = AddFormHead(*this, web::BiText("Setup programs lists", "اعداد قوائم البرنامج "), CaptionPanel);
    btnSave = ToolbarButton(bar, "btnSave", web::BiText("Save", "حفظ"), 4);
    btnCancel = ToolbarButton(bar, "btnCancel", web::BiText("Cancel", "إلغاء"), 88);
    WorksOverRefusal(btnCancel);  // it discards what was typed, a refused text too
    btnAdd = ToolbarButton(bar, "btnAdd", web::BiText("Add", "إضافة"), 172);
    btnDel = ToolbarButton(bar, "btnDel", web::BiText("Delete", "حذف"), 256);
    btnPrint = ToolbarButton(bar, "btnPrint", web::BiText("Print", "طباعة"), 340);
    btnClose = ToolbarButton(bar, "btnClose", web::BiText("Close", "خروج"), 424);
    btnClose->SetHint("خروج [ESC]");

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Left);
    G->SetWidth(380);
    G->SetReadOnly(true);
    G->AddColumn("List_Id", web::BiText("#", "#"), 40).visible = false;
    G->AddColumn("Name_a", web::BiText("Arabic name", "الاسم العربي"), 170);
    G->AddColumn("Name_e", web::BiText("English Name", "الاسم الانجليزي"), 170);
    G->SetDataSet(&db);
    G2 = new web::DBGrid(this, "G2");
    G2->SetAlign(web::Align::Client);
    // Item_Id is read-only because onNewRecord and beforePost set it.
    G2->AddColumn("Item_Id", web::BiText("#", "#"), 50).readOnly = true;
    G2->AddColumn("Name_a", web::BiText("Arabic Name", "الاسم العربي"), 200);
    G2->AddColumn("Name_e", web::BiText("English Name", "الاسم الانجليزي"), 200);
    G2->SetDataSet(&DB2);

    db.setName("db");
    db.setReadOnly(true);
    DB2.setName("DB2");
    // An entry being edited is saved (or refused) before another list is shown.
    db.beforeScroll = [this](db::DataSet&) {
        if (DB2.active()) DB2.checkBrowseMode();
    };
    db.afterScroll = [this](db::DataSet&) { LoadEntries(); };

    // Either hook aborts the change when the user lacks the Edit right or the Add right.
    DB2.beforeInsert = [this](db::DataSet&) { RequireEntryRights(); };
    DB2.beforeEdit = [this](db::DataSet&) { RequireEntryRights(); };
    // The new entry joins the list under db's cursor with empty names; its number is provisional
    // until the post.
    DB2.onNewRecord = [this](db::DataSet& ds) {
        const std::string list = std::to_string(db["List_Id"].asInteger());
        ds["List_Id"].setValue(db["List_Id"].value());
        ds["Name_a"].setAsString("");
        ds["Name_e"].setAsString("");
        ds["Item_Id"].setValue(DbNextID("Lists", "Item_Id", "List_Id=" + list));
    };
    // An abort here leaves the entry in edit mode so the user can add a name.
    DB2.beforePost = [this](db::DataSet& ds) {
        if (!FillNamePair(ds)) MsgAndAbort(Fx.GetItem(3), this);
        // Drawn again at the save: another session may have added to the list since.
        if (ds.state() == db::DataSetState::Insert)
            ds["Item_Id"].setValue(
                DbNextID("Lists", "Item_Id", "List_Id=" + std::to_string(ds["List_Id"].asInteger())));
    };
    DB2.beforeDelete = [this](db::DataSet&) {
        // Entries of list 1 are refused even to users with the Delete right.
        if (db.active() && !db.isEmpty() && db["List_Id"].asInteger() == kUndeletableList) NoRight();
        if (!CheckPermission(kSetupListKey, "Delete")) NoRight();
    };
    // Each of these events can change whether DB2 is open or editing, which the buttons depend on.
    for (db::DataSet::Event* e : {&DB2.afterInsert, &DB2.afterEdit, &DB2.afterPost, &DB2.afterCancel, &DB2.afterDelete,
                                  &DB2.afterScroll, &DB2.afterOpen, &DB2.afterClose})
        *e = [this](db::DataSet&) { UpdateButtons(); };

    btnSave->OnClick = [this](web::Control&) {
        if (DB2.inEditMode()) DB2.post();
    };
    btnCancel->OnClick = [this](web::Control&) {
        if (DB2.inEditMode()) DB2.cancel();
    };
    btnAdd->OnClick = [this](web::Control&) {
        // Without an open entries dataset no list is selected, so there is nowhere to add an
        // entry.
        if (!DB2.active()) return;
        try {
            DB2.insert();
        } catch (const os::EAbort&) {
            // The refusal was already shown.
        }
    };
    btnDel->OnClick = [this](web::Control&) { btnDelClick(); };
    btnPrint->OnClick = [this](web::Control&) { btnPrintClick(); };
    btnClose->OnClick = [this](web::Control&) { Close(); };
    // A form made with nobody logged in closes right after preparing.
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (NobodyLoggedIn()) Close();
    };
}

void TSetupList::RequireEntryRights() {
    if (!CheckPermission(kSetupListKey, "Edit") || !CheckPermission(kSetupListKey, "Add")) NoRight();
}

// A pending entry is posted or refused first, and DB2 is closed so the entries of the previous
// list are not shown beside the new lists.
void TSetupList::LoadLists() {
    try {
        if (DB2.active()) DB2.checkBrowseMode();
        DB2.close();
        OpenClientQuery(db, "Select * from List_Names where  ( Is_system=0) Order By List_Id", true);
        // If the lists are empty no scroll reaches LoadEntries, so it is called here to keep the
        // entries closed.
        if (db.active() && db.isEmpty()) LoadEntries();  // no scroll: the entries grid stays closed
        UpdateButtons();
    } catch (const os::EAbort&) {
        // Aborts pass on because their message was already shown; other errors become a message
        // instead.
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
}

// No selected list leaves the entries closed; otherwise the list's id is written into the query,
// e.g. List_ID=7, ordered by Item_Id.
void TSetupList::LoadEntries() {
    if (!db.active() || db.isEmpty()) {
        DB2.close();
    } else {
        OpenClientQuery(
            DB2,
            "Select * from Lists where  (List_ID=" + std::to_string(db["List_Id"].asInteger()) + ") Order By Item_Id",
            false);
    }
    G2->Invalidate();
    UpdateButtons();
}

// Save and Cancel apply only to an entry being edited; Add and Delete apply only in browse mode
// with entries open.
void TSetupList::UpdateButtons() {
    const bool open = DB2.active(), editing = open && DB2.inEditMode();
    btnSave->SetEnabled(editing);
    btnCancel->SetEnabled(editing);
    btnAdd->SetEnabled(open && !editing);
    btnDel->SetEnabled(open && !editing);
}

void TSetupList::btnDelClick() {
    // The right is checked before the confirmation; beforeDelete checks again when deleteRecord
    // runs.
    if (!CheckPermission(kSetupListKey, "delete")) NoRight();
    if (!DB2.active() || DB2.isEmpty()) return;
    web::ConfirmDlg(LangText("حذف هذا السجل ", "Delete this record"), [this](int result) {
        // DB2 is checked again because it may have been closed or emptied before the user
        // answered.
        if (result == web::mrYes && DB2.active() && !DB2.isEmpty()) DB2.deleteRecord();
    });
}

void TSetupList::btnPrintClick() {
    try {
        report::Report rep;
        // Not "SetupList": the customer details form prints its sheet under that name.
        if (!LoadReport(rep, "SetupLists", -1)) return;
        // The list is named by variables: a bound dataset is read from its first row.
        const bool hasList = db.active() && !db.isEmpty();
        rep.SetVariable("ListNameA", hasList ? db["Name_a"].asString() : std::string());
        rep.SetVariable("ListNameE", hasList ? db["Name_e"].asString() : std::string());
        rep.BindDataset("db", std::make_shared<report::DataSetSource>(db));
        rep.BindDataset("db2", std::make_shared<report::DataSetSource>(DB2));
        report::PreparedReport prepared = rep.Prepare();
        PrintReceipt(prepared);
    } catch (const std::exception&) {
        // A print that fails leaves the editor as it was.
    }
}

void ShowSetupList() {
    // Asked at every opening: the session keeps the window once made, so its creation check runs once.
    if (NobodyLoggedIn() || !CheckPermission(kSetupListKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TSetupList>();
    // Reloaded at each opening, so a reused window shows the lists as they are now.
    f.LoadLists();
    f.Show();
}
