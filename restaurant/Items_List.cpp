#include "restaurant/Items_List.h"

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "platform/os/Abort.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/Dialogs.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

const char* kItemsKey = "Setup_list_Form";

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

[[noreturn]] void NoRight() {
    MsgAndAbort(LangText("ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"));
}

// Both names trimmed; an empty one takes the other; both empty is refused.
void ApplyNameRule(db::DataSet& ds) {
    std::string a = Trim(ds["Name_a"].asString()), e = Trim(ds["Name_e"].asString());
    if (a.empty() && e.empty()) MsgAndAbort(LangText("من فضلك أدخل اسم الصنف", "Item name required"));
    ds["Name_a"].setAsString(a.empty() ? e : a);
    ds["Name_e"].setAsString(e.empty() ? a : e);
}

web::SpeedButton* Button(web::Control* parent, const char* name, web::BiText caption, int left) {
    auto* b = new web::SpeedButton(parent, name);
    b->SetBounds(left, 4, 80, 28);
    b->SetCaption(std::move(caption));
    return b;
}

}  // namespace

TItemsList::TItemsList() : web::Form("ItemsList") {
    SetCaption(web::BiText("Items List", "قوائم الأصناف"));
    SetBounds(0, 0, 820, 560);
    auto* bar = new web::Panel(this, "pButtons");
    bar->SetAlign(web::Align::Top);
    bar->SetHeight(36);
    btnAdd = Button(bar, "btnAdd", web::BiText("Add", "إضافة"), 4);
    btnSave = Button(bar, "btnSave", web::BiText("Save", "حفظ"), 88);
    btnCancel = Button(bar, "btnCancel", web::BiText("Cancel", "إلغاء"), 172);
    btnDelete = Button(bar, "btnDelete", web::BiText("Delete", "حذف"), 256);
    btnPrint = Button(bar, "btnPrint", web::BiText("Print", "طباعة"), 340);
    auto* edits = new web::Panel(this, "pItem");
    edits->SetAlign(web::Align::Top);
    edits->SetHeight(36);
    xName_a = new web::Edit(edits, "xName_a");
    xName_a->SetBounds(4, 4, 250, 26);
    xName_a->SetMaxLength(100);
    xName_e = new web::Edit(edits, "xName_e");
    xName_e->SetBounds(260, 4, 250, 26);
    xName_e->SetMaxLength(100);
    xPrice = new web::Edit(edits, "xPrice");
    xPrice->SetBounds(516, 4, 100, 26);
    xPrice->SetCharFilter("0123456789.");
    G = new web::RadioGroup(this, "G");
    G->SetAlign(web::Align::Left);
    G->SetWidth(240);
    G2 = new web::RadioGroup(this, "G2");
    G2->SetAlign(web::Align::Client);
    db.setName("db");
    db.setReadOnly(true);
    DB2.setName("DB2");

    DB2.beforeInsert = [this](db::DataSet&) { RequireItemRights(); };
    DB2.beforeEdit = [this](db::DataSet&) { RequireItemRights(); };
    DB2.onNewRecord = [this](db::DataSet& ds) {
        ds["Item_id"].setValue(DbNextID("Items", "Item_id", ""));
        ds["Cat_id"].setAsInteger(db["Item_id"].asInteger());
    };
    DB2.beforePost = [](db::DataSet& ds) { ApplyNameRule(ds); };
    DB2.beforeDelete = [](db::DataSet& ds) {
        if (!CheckPermission(kItemsKey, "Delete")) NoRight();
        if (DbCount("Bill_items", "Item_id = " + std::to_string(ds["Item_id"].asInteger())) > 0)
            MsgAndAbort(LangText("لا يمكن الغاء هذا البيان لانه مستخدم بالفعل ",
                                 "This record can't be deleted because it's aleady used"));
    };

    auto guarded = [this](std::function<void()> f) {
        return [this, f](web::Control&) {
            try {
                f();
            } catch (...) {
                ShowItems();
                throw;
            }
            ShowItems();
        };
    };
    G->OnChange = guarded([this] {
        db.setRecNo(G->ItemIndex() + 1);
        LoadItems();
    });
    G2->OnChange = guarded([this] {
        if (DB2.inEditMode()) DB2.post();
        DB2.setRecNo(G2->ItemIndex() + 1);
    });
    auto edited = [this](const char* field, web::Edit* edit) {
        edit->OnChange = [this, field, edit](web::Control&) {
            if (showing_ || !DB2.active()) return;
            if (!DB2.inEditMode()) DB2.edit();
            if (std::string(field) == "Price") {
                auto m = db::Money::parse(edit->Text().empty() ? "0" : edit->Text());
                if (m) DB2["Price"].setAsCurrency(*m);
            } else {
                DB2[field].setAsString(edit->Text());
            }
        };
    };
    edited("Name_a", xName_a);
    edited("Name_e", xName_e);
    edited("Price", xPrice);
    btnAdd->OnClick = guarded([this] {
        try {
            DB2.insert();
        } catch (const os::EAbort&) {
        }
    });
    btnSave->OnClick = guarded([this] { Save(); });
    btnCancel->OnClick = guarded([this] { DB2.cancel(); });
    btnDelete->OnClick = [this](web::Control&) {
        if (!CheckPermission(kItemsKey, "Delete")) NoRight();
        web::ConfirmDlg(LangText("حذف هذا السجل ", "Delete this record"), [this](int result) {
            if (result == web::mrYes) Delete();
        });
    };
    btnPrint->OnClick = [this](web::Control&) { btnPrintClick(); };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

void TItemsList::RequireItemRights() const {
    if (!CheckPermission(kItemsKey, "Edit")) NoRight();
    if (!CheckPermission(kItemsKey, "Add")) NoRight();
}

void TItemsList::LoadCategories() {
    try {
        OpenClientQuery(db, "Select * from Items_Cat ", true);
        std::vector<web::BiText> rows;
        for (int r = 0; db.active() && r < db.recordCount(); ++r)
            rows.emplace_back(web::BiText(db.valueAt(r, "Name_e").toString(), db.valueAt(r, "Name_a").toString()));
        showing_ = true;
        G->SetItems(std::move(rows));
        G->SetItemIndex(db.active() && db.recordCount() > 0 ? 0 : -1);
        showing_ = false;
        LoadItems();
    } catch (const std::exception& e) {
        showing_ = false;
        ShowMsg(std::string("Exception: ") + e.what(), this);
    }
}

void TItemsList::LoadItems() {
    if (!db.active() || db.isEmpty()) {
        DB2.close();
    } else {
        OpenClientQuery(DB2, "Select * from Items  where Cat_id=" + std::to_string(db["Item_id"].asInteger()), false);
    }
    ShowItems();
}

void TItemsList::ShowItems() {
    showing_ = true;
    std::vector<web::BiText> rows;
    if (DB2.active()) {
        for (int r = 0; r < DB2.recordCount(); ++r)
            rows.emplace_back(DB2.valueAt(r, "Item_id").toString() + "  " + DB2.textAt(r, DB2["Name_a"]) + "  " +
                              DB2.textAt(r, DB2["Name_e"]) + "  " + DB2.textAt(r, DB2["Price"]));
        if (DB2.state() == db::DataSetState::Insert) rows.emplace_back("*");
    }
    int current = !DB2.active() ? 0 : DB2.state() == db::DataSetState::Insert ? static_cast<int>(rows.size()) : DB2.recNo();
    G2->SetItems(std::move(rows));
    G2->SetItemIndex(current - 1);
    bool has = DB2.active() && (DB2.inEditMode() || !DB2.isEmpty());
    xName_a->SetText(has ? DB2["Name_a"].asString() : "");
    xName_e->SetText(has ? DB2["Name_e"].asString() : "");
    xPrice->SetText(has && !DB2["Price"].isNull() ? DB2["Price"].asCurrency().toString() : "");
    showing_ = false;
    UpdateItemsButtons();
}

void TItemsList::UpdateItemsButtons() {
    bool open = DB2.active(), editing = open && DB2.inEditMode();
    btnSave->SetEnabled(editing);
    btnCancel->SetEnabled(editing);
    btnAdd->SetEnabled(open && !editing);
    btnDelete->SetEnabled(open && !editing);
}

void TItemsList::Save() {
    if (DB2.inEditMode()) DB2.post();
}

void TItemsList::Delete() {
    try {
        if (DB2.active() && !DB2.isEmpty()) DB2.deleteRecord();
    } catch (...) {
        ShowItems();
        throw;
    }
    ShowItems();
}

void TItemsList::btnPrintClick() {
    try {
        report::Report rep;
        if (!LoadReport(rep, "ItemsList", -1)) return;
        rep.BindDataset("dr", std::make_shared<report::DataSetSource>(db));
        rep.BindDataset("db2", std::make_shared<report::DataSetSource>(DB2));
        report::PreparedReport prepared = rep.Prepare();
        PrintReceipt(prepared, false, true, false);
    } catch (const std::exception&) {
        // A print that fails leaves the editor as it was.
    }
}

void ShowItemsList(int) {
    if (!CheckPermission(kItemsKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TItemsList>();
    f.LoadCategories();
    f.Show();
}
