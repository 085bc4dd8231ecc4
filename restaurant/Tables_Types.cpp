/*
 * Edits the rows of the UnitTypes table in one form. A grid and bound edits share the dataset DB,
 * whose event handlers ask for rights, number a new row, fill the name pair before posting, and
 * keep the buttons and icon in step with the current row. Deletion goes through a confirmation and
 * then DeleteCurrent, which refuses a type that any Units row still uses. ShowTablesTypes checks
 * the Open right and takes the session's single instance of the form; it loads the list and only
 * then shows it, so each opening reads the table again.
 */
#include "restaurant/Tables_Types.h"

#include <exception>

#include "complib/MsgTables.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Dialogs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Select_Unit_Image.h"
#include "restaurant/Setup_Rules.h"
#include "restaurant/Table_Icons.h"

namespace {

// Screen key for every right checked on this form: Open when it is shown, Add and Edit from the
// dataset events, and Delete from the delete button.
const char* kTypesKey = "Tables_Types";

// Item 1 is handed to ApplyNamePair before each post; item 2 is shown when the type to delete is
// still used by Units rows.
constexpr MsgDef kMessages[] = {
    {1, "يجب ادخال نوع الطاولة", "You must Enter Table Name"},
    {2, "لا يمكن حذف هذا النوع لانه مستخدم مع الطاولات", "Canot delete this type because it is used with tables."},
};
const bool kRegistered = RegisterMsgTable("TTablesTypes.Fx", kMessages);

}  // namespace

TTablesTypes::TTablesTypes() : web::Form("TablesTypes"), Fx("TablesTypes", "Fx", kMessages) {
    (void)kRegistered;
    SetCaption(web::BiText("Tables Types", "أنواع الطاولات"));
    SetBounds(0, 0, 860, 480);
    DB.setName("DB");
    AddDataSet(DB);
    AddMsgHolder(Fx);

    TSetupButtonBar bar(this, web::Align::Top);
    auto next = [&](const char* name, web::BiText caption) { return bar.Add(name, std::move(caption)); };
    btnAdd_DB = next("btnAdd_DB", web::BiText("Add", "إضافة"));
    btnDel_DB = next("btnDel_DB", web::BiText("Delete", "حذف"));
    btnSave_DB = next("btnSave_DB", web::BiText("Save", "حفظ"));
    btnCancel_DB = next("btnCancel_DB", web::BiText("Cancel", "إلغاء"));
    btnPrint = next("btnPrint", web::BiText("Print", "طباعة"));
    btnImage = next("btnImage", web::BiText("Image", "الصورة"));
    btnExit = next("btnExit", web::BiText("Exit", "خروج"));

    // The grid takes 360 pixels on the left, and its two columns fill 340 of them.
    G = SetupGrid(this, DB, web::Align::Left, 360);
    G->AddColumn("Unit_type", web::BiText("#"), 70);
    G->AddColumn("Name_a", web::BiText("Table type", "نوع الطاولة"), 270);

    auto* data = new web::Panel(this, "pData");
    data->SetAlign(web::Align::Client);
    int top = 8;
    // Each call puts a label and an edit on one row and moves top down by 32, so the four rows
    // start at 8, 40, 72 and 104, and the image below them at 144. The hint carries the field name
    // and is set before BindEditsFromHints runs at the end of the constructor.
    auto edit = [&](const char* name, const char* field, web::BiText caption, bool number) {
        auto* l = new web::Label(data, std::string("l") + field);
        l->SetBounds(8, top + 4, 110, 22);
        l->SetCaption(std::move(caption));
        web::DBEdit* e = number ? new web::DBNumberEdit(data, name) : new web::DBEdit(data, name);
        e->SetBounds(122, top, number ? 100 : 320, 26);
        e->SetDataSet(&DB);
        e->SetHint(web::BiText(field));
        top += 32;
        return e;
    };
    xUnit_type = edit("xUnit_type", "Unit_type", web::BiText("Record no.:", "رقم السجل :"), true);
    xUnit_type->SetReadOnly(true);  // drawn for a new type; tables refer to it
    xName_a = edit("xName_a", "Name_a", web::BiText("Arabic name :", "الاسم العربي :"), false);
    xName_e = edit("xName_e", "Name_e", web::BiText("English name :", "الاسم الانجليزي :"), false);
    xSeat_Count = edit("xSeat_Count", "Seat_Count", web::BiText("Seat count", "عدد المقاعد"), true);
    img1 = new web::Image(data, "img1");
    img1->SetBounds(122, top + 8, 64, 64);
    img1->SetStretch(true);

    DB.beforeInsert = [](db::DataSet&) { RequireRight(kTypesKey, "Add"); };
    DB.beforeEdit = [](db::DataSet&) { RequireRight(kTypesKey, "Edit"); };
    // A new row gets the next Unit_Type of UnitTypes and icon 1, and ShowIcon draws it at once
    // because afterScroll draws icons only in Browse state.
    DB.onNewRecord = [this](db::DataSet& ds) {
        ds["Unit_type"].setValue(DbNextID("UnitTypes", "Unit_Type", ""));
        ds["Image_id"].setAsInteger(1);
        ShowIcon();
    };
    DB.beforePost = [this](db::DataSet& ds) { ApplyNamePair(ds, Fx.GetItem(1)); };
    // After a save the list is read again and the cursor is put back on the saved Unit_type.
    DB.afterPost = [this](db::DataSet& ds) {
        UpdateActionButtons(*this);
        RefreshAndLocate(ds, "Unit_type", ds["Unit_type"].value());
    };
    auto buttons = [this](db::DataSet&) { UpdateActionButtons(*this); };
    // One handler serves all four events; only the button states follow them.
    DB.afterInsert = DB.afterEdit = DB.afterCancel = DB.afterDelete = buttons;
    DB.afterScroll = [this](db::DataSet& ds) {
        UpdateActionButtons(*this);
        if (!ds.isEmpty() && ds.state() == db::DataSetState::Browse) ShowIcon();
    };

    for (web::SpeedButton* b : {btnAdd_DB, btnSave_DB, btnCancel_DB})
        b->OnClick = [this](web::Control& c) { Button_BDClick_(*this, c); };
    // The right is checked before the empty test and the question, and DeleteCurrent runs only on
    // a Yes answer.
    btnDel_DB->OnClick = [this](web::Control&) {
        RequireRight(kTypesKey, "Delete");
        if (!DB.active() || DB.isEmpty()) return;
        web::ConfirmDlg(LangText("حذف هذا السجل ", "Delete this record"), [this](int result) {
            if (result == web::mrYes) DeleteCurrent();
        });
    };
    btnPrint->OnClick = [this](web::Control&) { PrintSetupList("TablesTypes", DB); };
    btnImage->OnClick = [this](web::Control&) { PickIcon(); };
    btnExit->OnClick = [this](web::Control&) { Close(); };
    for (web::SpeedButton* b : {btnCancel_DB, btnExit}) WorksOverRefusal(b);

    BindEditsFromHints(*this);
    OnCreate = [this](web::Form&) { PrepareSetupForm(*this); };
}

void TTablesTypes::LoadTypes() { OpenSetupList(*this, DB, "Select * From UnitTypes  Order By Unit_Type"); }

void TTablesTypes::ShowIcon() {
    // There is no picture when the dataset is closed, or when it is empty and not inserting; an
    // Image_id of 0 or less also clears it.
    if (!DB.active() || (DB.isEmpty() && !DB.inEditMode())) {
        img1->SetUrl("");
        return;
    }
    const int icon = DB["Image_id"].asInteger();
    img1->SetUrl(icon > 0 ? TableIconUrl("Rent", icon) : std::string());
}

// The dialog opens on the current Image_id, or on 0 when there is no row. Only an OK with a
// positive choice puts DB in edit state (which goes through the Edit right) and writes Image_id;
// the change stays unposted until the user saves.
void TTablesTypes::PickIcon() {
    if (!DB.active()) return;
    ShowSelectUnitImage(
        [this](web::Form& f, int result) {
            const int chosen = static_cast<TSelectUniTUNIImage&>(f).SelectedImage;
            if (result != web::mrOk || chosen <= 0) return;
            DB.edit();
            DB["Image_id"].setAsInteger(chosen);
            ShowIcon();
        },
        DB.isEmpty() && !DB.inEditMode() ? 0 : DB["Image_id"].asInteger());
}

void TTablesTypes::DeleteCurrent() {
    if (!DB.active() || DB.isEmpty()) return;
    const int type = DB["Unit_type"].asInteger();
    // A type counted in any Units row goes to MsgAndAbort with message 2; only a count of 0 goes
    // straight on to deleteRecord.
    if (DbCount("Units", "Unit_type = " + std::to_string(type)) > 0) MsgAndAbort(Fx.GetItem(2), this);
    DB.deleteRecord();
}

// The int argument is ignored; the session keeps one form, so a second call reloads and shows the
// same window.
void ShowTablesTypes(int) {
    if (!CheckPermission(kTypesKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TTablesTypes>();
    f.LoadTypes();
    f.Show();
}
