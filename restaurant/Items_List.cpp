/*
 * Runs the item editor form: db lists the categories read-only, and each scroll of it reopens DB2
 * with that category's items, which are edited in place in G2. The data set events carry the
 * rules: inserting and editing need the screen's rights, a new row draws its number and takes the
 * category's Item_id as its Cat_id, saving needs a name, and deleting needs the right and no bill
 * line using the item. Refusals go through MsgAndAbort, and the toolbar buttons are set again
 * after every change of DB2's state.
 */
#include "restaurant/Items_List.h"

#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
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

const char* kItemsKey = "Setup_list_Form";

// The item grid's columns: the number (drawn, never typed), the names and the price.
enum ItemColumn { kNumberColumn, kArabicColumn, kEnglishColumn, kPriceColumn };

// Never returns: the refusal text goes through MsgAndAbort, which stops the event or click that
// asked.
[[noreturn]] void NoRight() {
    MsgAndAbort(LangText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
}

}  // namespace

TItemsList::TItemsList() : web::Form("ItemsList") {
    SetCaption(web::BiText("Items List", "قوائم الأصناف"));
    SetMaybeStoredText(
        {"The connection to the database was lost while the item was being stored; it may have been stored. Close the "
         "items list and open it again to see the items as stored.",
         "انقطع الاتصال بقاعدة البيانات أثناء حفظ الصنف، وقد يكون حُفظ. أغلق قائمة الأصناف وافتحها مرة أخرى لترى "
         "الأصناف كما حُفظت."});
    SetBounds(0, 0, 820, 560);
    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    btnAdd = ToolbarButton(bar, "btnAdd", web::BiText("Add", "إضافة"), 4);
    btnSave = ToolbarButton(bar, "btnSave", web::BiText("Save", "حفظ"), 88);
    btnCancel = ToolbarButton(bar, "btnCancel", web::BiText("Cancel", "إلغاء"), 172);
    btnDelete = ToolbarButton(bar, "btnDelete", web::BiText("Delete", "حذف"), 256);
    btnPrint = ToolbarButton(bar, "btnPrint", web::BiText("Print", "طباعة"), 340);

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Left);
    G->SetWidth(300);
    G->SetReadOnly(true);
    G->AddColumn("Name_a", web::BiText("Arabic name", "الاسم العربي"), 140);
    G->AddColumn("Name_e", web::BiText("English Name", "الاسم الانجليزي"), 140);
    G->SetDataSet(&db);
    G2 = new web::DBGrid(this, "G2");
    G2->SetAlign(web::Align::Client);
    G2->AddColumn("Item_id", web::BiText("#", "#"), 60).readOnly = true;
    G2->AddColumn("Name_a", web::BiText("Arabic name", "الاسم العربي"), 180);
    G2->AddColumn("Name_e", web::BiText("English name", "الاسم الانجليزي"), 180);
    G2->AddColumn("Price", web::BiText("Price", "السعر"), 90);
    G2->SetDataSet(&DB2);

    db.setName("db");
    db.setReadOnly(true);
    DB2.setName("DB2");
    AddDataSet(db);
    AddDataSet(DB2);
    // An item being typed is saved (or refused) before another category is shown.
    db.beforeScroll = [this](db::DataSet&) {
        if (DB2.active()) DB2.checkBrowseMode();
    };
    // Each category the cursor lands on reopens the item grid with that category's items.
    db.afterScroll = [this](db::DataSet&) { LoadItems(); };

    // Adding and editing each require both the Edit and the Add right of the screen.
    DB2.beforeInsert = [this](db::DataSet&) { RequireItemRights(); };
    DB2.beforeEdit = [this](db::DataSet&) { RequireItemRights(); };
    DB2.onNewRecord = [this](db::DataSet& ds) {
        ds["Item_id"].setValue(DbNextID("Items", "Item_id", ""));
        // The new item belongs to the category under db's cursor, whose key column is Item_id.
        ds["Cat_id"].setAsInteger(db["Item_id"].asInteger());
    };
    DB2.beforePost = [](db::DataSet& ds) {
        // FillNamePair decides whether a name is present; a row with none aborts the save.
        if (!FillNamePair(ds)) MsgAndAbort(LangText("من فضلك أدخل اسم الصنف", "Item name required"));
        // Drawn again at the save: another session may have added an item since.
        if (ds.state() == db::DataSetState::Insert) ds["Item_id"].setValue(DbNextID("Items", "Item_id", ""));
    };
    DB2.beforeDelete = [](db::DataSet& ds) {
        // The right is checked here as well as on the button, so the data set refuses a delete
        // even when it is not started from the button.
        if (!CheckPermission(kItemsKey, "Delete")) NoRight();
        // Any bill line naming the item's number blocks the delete.
        if (DbCount("Bill_items", "Item_id = " + std::to_string(ds["Item_id"].asInteger())) > 0)
            MsgAndAbort(LangText("لا يمكن الغاء هذا البيان لانه مستخدم بالفعل ",
                                 "This record can't be deleted because it's aleady used"));
    };
    // A new row waits for its name: the cursor goes to the name in the session's language.
    DB2.afterInsert = [this](db::DataSet&) {
        G2->SetSelectedIndex(SessionIsArabic() ? kArabicColumn : kEnglishColumn);
        G2->SetFocus();
        UpdateItemsButtons();
    };
    // After any state change of DB2 the buttons are set again, so Save and Cancel are live only
    // while a row is being typed.
    for (db::DataSet::Event* e : {&DB2.afterEdit, &DB2.afterPost, &DB2.afterCancel, &DB2.afterDelete, &DB2.afterScroll,
                                  &DB2.afterOpen, &DB2.afterClose})
        *e = [this](db::DataSet&) { UpdateItemsButtons(); };

    btnAdd->OnClick = [this](web::Control&) {
        // With no category shown the items are closed and there is nothing to add to.
        if (!DB2.active()) return;
        try {
            DB2.insert();
        } catch (const os::EAbort&) {
            // The refusal was already shown.
        }
    };
    btnSave->OnClick = [this](web::Control&) { Save(); };
    btnCancel->OnClick = [this](web::Control&) {
        // Only an edit or insert in progress has typing to discard.
        if (DB2.inEditMode()) DB2.cancel();
    };
    WorksOverRefusal(btnCancel);  // a refused price is discarded with the row's typing
    btnDelete->OnClick = [this](web::Control&) {
        // Refused before the question is asked, so a user without the right never sees it.
        if (!CheckPermission(kItemsKey, "Delete")) NoRight();
        web::ConfirmDlg(LangText("حذف هذا السجل ", "Delete this record"), [this](int result) {
            if (result == web::mrYes) Delete();
        });
    };
    btnPrint->OnClick = [this](web::Control&) { btnPrintClick(); };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        // A form opened with nobody logged in closes at once.
        if (NobodyLoggedIn()) Close();
    };
}

void TItemsList::RequireItemRights() const {
    if (!CheckPermission(kItemsKey, "Edit")) NoRight();
    if (!CheckPermission(kItemsKey, "Add")) NoRight();
}

void TItemsList::LoadCategories() {
    try {
        // A pending item is saved or refused before the grid closes; a refusal leaves by the
        // rethrow below, before the categories are reread.
        if (DB2.active()) DB2.checkBrowseMode();
        DB2.close();
        OpenClientQuery(db, "Select * from Items_Cat ", true);
        if (db.active() && db.isEmpty()) LoadItems();  // no scroll: the item grid stays closed
        UpdateItemsButtons();
    } catch (const os::EAbort&) {
        // An abort has already shown its message and is passed on untouched; only other errors are
        // shown here.
        throw;
    } catch (const std::exception& e) {
        ShowMsg(web::UserErrorText(e), this);
    }
}

void TItemsList::LoadItems() {
    if (!db.active() || db.isEmpty()) {
        DB2.close();
    } else {
        // Cat_id is matched with the current category's Item_id, the same value onNewRecord gives
        // new rows.
        OpenClientQuery(DB2, "Select * from Items  where Cat_id=" + std::to_string(db["Item_id"].asInteger()), false);
    }
    G2->Invalidate();
    UpdateItemsButtons();
}

void TItemsList::UpdateItemsButtons() {
    // Add and Delete serve a browsed grid and Save and Cancel a row being typed, so the two pairs
    // are never enabled together.
    bool open = DB2.active(), editing = open && DB2.inEditMode();
    btnSave->SetEnabled(editing);
    btnCancel->SetEnabled(editing);
    btnAdd->SetEnabled(open && !editing);
    btnDelete->SetEnabled(open && !editing);
}

void TItemsList::Save() {
    // Posting runs beforePost, so the name check and the final drawing of the number apply here
    // too.
    if (DB2.inEditMode()) DB2.post();
}

void TItemsList::Delete() {
    // A closed or empty item list gives nothing to delete; beforeDelete still checks the right and
    // the item's use.
    if (DB2.active() && !DB2.isEmpty()) DB2.deleteRecord();
}

void TItemsList::btnPrintClick() {
    try {
        report::Report rep;
        // A report that cannot be loaded prints nothing.
        if (!LoadReport(rep, "ItemsList", -1)) return;
        // The report reads the categories as "dr" and the items as "db2", each at its current
        // rows.
        rep.BindDataset("dr", std::make_shared<report::DataSetSource>(db));
        rep.BindDataset("db2", std::make_shared<report::DataSetSource>(DB2));
        report::PreparedReport prepared = rep.Prepare();
        PrintReceipt(prepared);
    } catch (const std::exception&) {
        // A print that fails leaves the editor as it was.
    }
}

void ShowItemsList(int) {
    // Without the Open right the editor is not opened.
    if (!CheckPermission(kItemsKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    // The session's single form is reused, and its categories are loaded again each time it is
    // shown.
    auto& f = s->GetForm<TItemsList>();
    f.LoadCategories();
    f.Show();
}
