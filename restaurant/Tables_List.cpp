/*
 * Lists the rows of Units in a grid beside edits for a table's number, type and remarks, and shows
 * the picture of the selected type. New rows get the next free number and default values. Before a
 * save, the type and number are checked and the number is rewritten in its plain digit form. After
 * a save, the main form refreshes or adds the table's tile. ShowTablesList checks the open right,
 * then reloads the session's form and shows it, optionally on one table.
 */
#include "restaurant/Tables_List.h"

#include <charconv>
#include <exception>

#include "complib/MsgTables.h"
#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainForm.h"
#include "core/MainModule.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search.h"
#include "restaurant/Setup_Rules.h"
#include "restaurant/Table_Icons.h"

namespace {

// Key under which the Add, Edit and Open rights of this list are checked.
const char* kTablesListKey = "Tables_List";

// Ids 8 to 10 are fetched through Fx.GetItem in beforePost, so the ids must stay in step with
// those calls.
constexpr MsgDef kMessages[] = {
    {8, "من فضلك قم بإختيار نوع الطاولة", "Please select Table type."},
    {9, "رقم الطاولة غير صحيح", "Incorrect table number"},
    {10, "لا يمكن تغيير رقم طاولة عليها فاتورة مفتوحة", "The number of a table with an open bill cannot be changed"},
};
const bool kRegistered = RegisterMsgTable("TTablesList.Fx", kMessages);

// Reads one name column of UnitTypes for a type number; a null or empty value gives "".
std::string TypeName(int Type, const char* Field) {
    const db::Variant v = DbLookup("UnitTypes", Field, " (Unit_Type=" + std::to_string(Type) + ")");
    return v.isNull() || v.isEmpty() ? std::string() : v.toString();
}

// A table number is a whole number above 0 written in digits (the floor plan keys tiles by it).
bool ParseTableNumber(std::string_view Text, long long& Number) {
    // At most nine characters keeps any accepted number below 1,000,000,000, inside int, which
    // afterPost relies on when it calls std::stoi.
    const std::string_view t = os::TrimView(Text);
    if (t.empty() || t.size() > 9) return false;
    // Both checks are needed: "12a" stops before the end and fails, while "-3" and "0" parse but
    // fail the check Number > 0.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), Number);
    return ec == std::errc() && end == t.data() + t.size() && Number > 0;
}

}  // namespace

// Texts that are not table numbers are skipped, so "2", "10" and "A5" give highest 10 and the
// answer "11"; with no rows or no main module the answer is "1".
std::string NextTableNumber() {
    long long highest = 0;
    if (TUniMainModule* m = GetMainModule()) {
        if (auto rs = OpenRecordset(m->Conn, "Select Unit_id From Units", true)) {
            for (int r = 0; r < rs->recordCount(); ++r) {
                long long n = 0;
                if (ParseTableNumber(rs->valueAt(r, "Unit_id").toString(), n) && n > highest) highest = n;
            }
        }
    }
    return std::to_string(highest + 1);
}

TTablesList::TTablesList() : web::Form("TablesList"), Fx("TablesList", "Fx", kMessages) {
    (void)kRegistered;
    SetCaption(web::BiText("Tables List", "قائمة الطاولات"));
    SetBounds(0, 0, 820, 520);
    DB.setName("DB");
    DB.addCalculatedField("UnitTypeNameA", db::FieldType::String, 50);
    DB.addCalculatedField("UnitTypeNameE", db::FieldType::String, 50);
    AddDataSet(DB);
    AddMsgHolder(Fx);

    TSetupButtonBar bar(this, web::Align::Top);
    btnAdd_DB = bar.Add("btnAdd_DB", web::BiText("Add", "إضافة"));
    btnSave_DB = bar.Add("btnSave_DB", web::BiText("Save", "حفظ"));
    btnCancel_DB = bar.Add("btnCancel_DB", web::BiText("Cancel", "إلغاء"));
    btnPrint = bar.Add("btnPrint", web::BiText("Print", "طباعة"));
    btnExit = bar.Add("btnExit", web::BiText("Exit", "خروج"));
    btnDel_DB = new web::SpeedButton(bar.Panel, "btnDel_DB");
    btnDel_DB->SetVisible(false);  // tables are deleted from the floor plan only

    G = SetupGrid(this, DB, web::Align::Left, 360);
    G->AddColumn("Unit_id", web::BiText("#"), 90);
    G->AddColumn("UnitTypeNameA", web::BiText("Table type", "نوع الطاولة"), 250);

    auto* data = new web::Panel(this, "pData");
    data->SetAlign(web::Align::Client);
    auto label = [data](const char* name, web::BiText text, int top) {
        auto* l = new web::Label(data, name);
        l->SetBounds(8, top + 4, 100, 22);
        l->SetCaption(std::move(text));
    };
    label("lUnit_id", web::BiText("Table no.:", "رقم الطاولة :"), 8);
    xUnit_id = new web::DBEdit(data, "xUnit_id");
    xUnit_id->SetBounds(112, 8, 120, 26);
    xUnit_id->SetDataSet(&DB);
    xUnit_id->SetHint(web::BiText("Unit_id"));
    label("lType", web::BiText("Table type", "نوع الطاولة"), 40);
    btnType = new web::Button(data, "btnType");
    btnType->SetBounds(112, 40, 40, 26);
    btnType->SetCaption(web::BiText("...."));
    xUnitTypeName = new web::Label(data, "xUnitTypeName");
    xUnitTypeName->SetBounds(158, 44, 260, 22);
    xUnitTypeName->SetCaption(web::BiText("Table name", "اسم الطاولة"));
    label("lRemarks", web::BiText("Remarks :", "ملاحظات :"), 72);
    xRemarks = new web::DBMemo(data, "xRemarks");
    xRemarks->SetBounds(112, 72, 300, 80);
    xRemarks->SetDataSet(&DB);
    xRemarks->SetHint(web::BiText("Remarks"));
    Img = new web::Image(data, "Img");
    Img->SetBounds(112, 164, 128, 128);
    Img->SetStretch(true);

    // Fills both type names per row by lookup; a type of 0 or less gets empty names.
    DB.onCalcFields = [](db::DataSet& ds) {
        const int type = ds["Unit_type"].asInteger();
        ds["UnitTypeNameA"].setAsString(type > 0 ? TypeName(type, "Name_a") : "");
        ds["UnitTypeNameE"].setAsString(type > 0 ? TypeName(type, "Name_e") : "");
    };
    DB.beforeInsert = [](db::DataSet&) { RequireRight(kTablesListKey, "Add"); };
    DB.beforeEdit = [](db::DataSet&) { RequireRight(kTablesListKey, "Edit"); };
    // Defaults are status free, no bill, position 10,10 and the current user (0 without a main
    // module). The type caption is cleared because it still shows the previously selected row's
    // type.
    DB.onNewRecord = [this](db::DataSet& ds) {
        const TUniMainModule* m = GetMainModule();
        ds["Unit_id"].setAsString(NextTableNumber());
        ds["Unit_type"].setAsInteger(1);
        ds["Status_id"].setAsInteger(0);
        ds["Bill_id"].setAsInteger(0);
        ds["Gx"].setAsInteger(10);
        ds["Gy"].setAsInteger(10);
        ds["User_id"].setAsInteger(m ? m->UserInfo.User_id : 0);
        xUnitTypeName->SetCaption(web::BiText(""));
    };
    // The normalized number is written back before the old value is compared, so typing " 07 " for
    // table 7 saves "7" and counts as no change. A renumbering is refused while the table has a
    // bill above 0 or status 2.
    DB.beforePost = [this](db::DataSet& ds) {
        if (ds["Unit_type"].asInteger() < 1) MsgAndAbort(Fx.GetItem(8), this);
        long long number = 0;
        if (!ParseTableNumber(ds["Unit_id"].asString(), number)) MsgAndAbort(Fx.GetItem(9), this);
        ds["Unit_id"].setAsString(std::to_string(number));
        // The open bill names its table by number: such a table keeps it.
        if (ds.state() == db::DataSetState::Edit && ds["Unit_id"].oldValue().toString() != ds["Unit_id"].asString() &&
            (ds["Bill_id"].asInteger() > 0 || ds["Status_id"].asInteger() == 2))
            MsgAndAbort(Fx.GetItem(10), this);
    };
    // std::stoi cannot fail here because beforePost left Unit_id as plain digits, at most nine of
    // them.
    DB.afterPost = [this](db::DataSet& ds) {
        UpdateActionButtons(*this);
        if (TMainForm* main = GetMainForm()) main->RefreshOrAddTable(db::Variant(std::stoi(ds["Unit_id"].asString())));
    };
    auto buttons = [this](db::DataSet&) { UpdateActionButtons(*this); };
    DB.afterInsert = DB.afterEdit = DB.afterCancel = DB.afterDelete = buttons;
    DB.afterScroll = [this](db::DataSet&) { AfterScroll(); };
    // While a row is being edited, a change of Unit_type (for example from PickType) redraws the
    // picture at once; in Browse, AfterScroll does this instead.
    DB.addObserver([this](db::DataSet& ds, db::DataEvent e, db::Field* f) {
        if (e == db::DataEvent::FieldChange && f && SameName(f->name(), "Unit_type") && ds.inEditMode())
            ShowTypePicture();
    });

    for (web::SpeedButton* b : {btnAdd_DB, btnSave_DB, btnCancel_DB})
        b->OnClick = [this](web::Control& c) { Button_BDClick_(*this, c); };
    btnPrint->OnClick = [this](web::Control&) { PrintSetupList("TablesList", DB); };
    btnExit->OnClick = [this](web::Control&) { Close(); };
    for (web::SpeedButton* b : {btnCancel_DB, btnExit}) WorksOverRefusal(b);
    btnType->OnClick = [this](web::Control&) { PickType(); };

    BindEditsFromHints(*this);
    OnCreate = [this](web::Form&) { PrepareSetupForm(*this); };
}

void TTablesList::LoadTables() { OpenSetupList(*this, DB, "Select * From Units  Order By Unit_id"); }

// When the row's type is 0 or less, the caption is left as it was, not cleared.
void TTablesList::AfterScroll() {
    UpdateActionButtons(*this);
    const bool rows = DB.active() && !DB.isEmpty();
    const int type = rows ? DB["Unit_type"].asInteger() : 0;
    if (type > 0) xUnitTypeName->SetCaption(web::BiText(TypeName(type, ArabicSession() ? "Name_a" : "Name_e")));
    if (rows && DB.state() == db::DataSetState::Browse) ShowTypePicture();
}

void TTablesList::ShowTypePicture() {
    const int type = DB.active() && !DB.isEmpty() ? DB["Unit_type"].asInteger() : 0;
    if (type <= 0) {
        Img->SetUrl("");
        return;
    }
    // A type without an image, or with an image id of 0 or less, is shown with icon 1.
    int icon = DbLookup("UnitTypes", "Image_id", "Unit_type=" + std::to_string(type)).toInt();
    if (icon <= 0) icon = 1;
    Img->SetUrl(TableIconUrl("Large", icon));
}

// The callback only acts on OK. It puts the row into edit if needed before setting Unit_type,
// which the observer turns into a new picture.
void TTablesList::PickType() {
    ShowGeneralSearchSimple(
        [this](web::Form& f, int result) {
            if (result != web::mrOk) return;
            auto& search = static_cast<TGeneralSearch&>(f);
            if (!DB.inEditMode()) DB.edit();
            DB["Unit_type"].setAsInteger(search.ResultId);
            xUnitTypeName->SetCaption(web::BiText(search.ResultName));
        },
        // The picker joins its search columns by "and": searching both names would find a
        // type only when both names hold the typed text, so the shown name is searched.
        {.BaseSQL = " Select Unit_Type ,Name_a,Name_e From UnitTypes ",
         .KeyField = "Unit_Type",
         .NameField = ArabicSession() ? "Name_a" : "Name_e",
         .SearchFields = ArabicSession() ? "Name_a" : "Name_e"});
}

// The list is reloaded on every call, so it shows tables added or changed elsewhere since it was
// last opened.
void ShowTablesList(int UnitId) {
    if (!CheckPermission(kTablesListKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TTablesList>();
    f.LoadTables();
    // Unit_id is kept as text, so the table is located by its number written as digits, the same
    // form beforePost saves.
    if (UnitId > 0 && f.DB.active()) f.DB.locate("Unit_id", db::Variant(std::to_string(UnitId)));
    f.Show();
}
