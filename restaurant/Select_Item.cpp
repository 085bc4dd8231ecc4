/*
 * Runs the item picker. A category combo and a name box filter a read-only grid of items, each
 * change reloading db_ through ItemsSql. Choosing a row hands back its id and price through the
 * form's result fields. ShowSelectItem resets those results, fills the categories, runs the first
 * query with the caller's condition and shows the form modally.
 */
#include "restaurant/Select_Item.h"

#include "core/Common_Controls.h"
#include "core/Common_Query.h"
#include "core/MainModule.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Menus.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/Picker_Form.h"
#include "restaurant/Select_Item_Sql.h"

TUniFormSelectItem::TUniFormSelectItem() : web::Form("UniFormSelectItem") {
    SetCaption(web::BiText("Select item", "اختيار صنف"));
    SetBounds(0, 0, 520, 480);
    auto* top = new web::Panel(this, "pTop");
    top->SetAlign(web::Align::Top);
    top->SetHeight(70);
    auto* lCat = new web::Label(top, "lCat");
    lCat->SetBounds(8, 8, 90, 24);
    lCat->SetCaption(web::BiText("Item Type :", "نوع الصنف :"));
    cmbCat = new web::ComboBox(top, "cmbCat");
    cmbCat->SetBounds(100, 6, 250, 26);
    xItemName = new web::Edit(top, "xItemName");
    xItemName->SetBounds(100, 38, 250, 26);
    btnSort = new web::SpeedButton(top, "btnSort");
    btnSort->SetBounds(360, 38, 70, 26);
    btnSort->SetCaption(web::BiText("Sort", "ترتيب"));
    btnSort->SetHint("F11  ترتيب");
    Menu = new web::PopupMenu(this, "Menu");
    mID = new web::MenuItem(Menu, "mID", web::BiText("ID", "الرقم"));
    mName = new web::MenuItem(Menu, "mName", web::BiText("Name", "الاسم"));
    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Client);
    G->SetReadOnly(true);
    // The Arabic name in both languages.
    G->AddColumn("Item_id", web::BiText("Item_id"), 80);
    G->AddColumn("Name_a", web::BiText("Name_a"), 290);
    G->AddColumn("Price", web::BiText("Price"), 100);
    G->SetDataSet(&db_);
    // The picker's OK button runs Choose.
    TPickerButtons buttons = SetupPickerForm(*this, *G, web::BiText("OK", "موافق"), [this] { Choose(); });
    btnOk = buttons.Ok;
    btnOk->SetHint("F12/ُEnter  موافق");
    btnCancel = buttons.Cancel;
    btnCancel->SetHint("إهمال [ESC]");
    db_.setName("db_");
    db_.setReadOnly(true);

    // Typing a name or changing the category both reload with the current text and category and no
    // sort order.
    xItemName->OnChange = [this](web::Control&) { xItemNameChange(); };
    cmbCat->OnChange = [this](web::Control&) { xItemNameChange(); };
    btnSort->OnClick = [this](web::Control&) { Menu->PopupAt(*btnSort); };
    // Sorting reloads with no name condition, so the list shows the whole category in the chosen
    // order; Name sorts by the column of the session language.
    mID->OnClick = [this](web::Control&) { LoadItems("", "Item_id"); };
    mName->OnClick = [this](web::Control&) { LoadItems("", Arabic() ? "Name_a" : "Name_e"); };
}

bool TUniFormSelectItem::Arabic() const { return SessionIsArabic(); }

bool TUniFormSelectItem::FxOpen() {
    if (!FillKeyCombo(*cmbCat, "Select * from Items_Cat", "Item_id", "name_a", "name_e", true)) return false;
    xItemName->SetFocus();
    return true;
}

// Reads the key before the colon of the shown text: "3:Drinks" gives 3. Empty or non-numeric text
// gives 0, which is passed to ItemsSql as the category.
int TUniFormSelectItem::CategoryKey() const {
    std::string text = cmbCat->SelectedText();
    std::size_t colon = text.find(':');
    try {
        return text.empty() ? 0 : std::stoi(text.substr(0, colon));
    } catch (const std::exception&) {
        return 0;
    }
}

// Returns whether the query opened; the grid is redrawn either way.
bool TUniFormSelectItem::LoadItems(const std::string& Where, const std::string& Order) {
    const bool read = OpenClientQuery(db_, ItemsSql(Where, CategoryKey(), Order), true);
    G->Invalidate();
    return read;
}

// Text that is empty or only spaces and tabs lists the category unfiltered; otherwise the name
// condition uses the category and the session language.
void TUniFormSelectItem::xItemNameChange() {
    std::string typed = xItemName->Text();
    if (typed.find_first_not_of(" \t") == std::string::npos) LoadItems("", "");
    else LoadItems(ItemNameCondition(CategoryKey(), typed, Arabic()), "");
}

// When the dataset is not open or has no rows, the pick is cancelled. A null Item_id or Price
// becomes 0 or an empty amount.
void TUniFormSelectItem::Choose() {
    if (!db_.active() || db_.isEmpty()) {
        SetModalResult(web::mrCancel);
        return;
    }
    ResultItemId = db_["Item_id"].isNull() ? 0 : db_["Item_id"].asInteger();
    ResultPrice = db_["Price"].isNull() ? db::Money() : db_["Price"].asCurrency();
    SetModalResult(web::mrOk);
}

bool ShowSelectItem(web::ModalCallback Callback, const std::string& Condition) {
    web::Session* s = web::CurrentSession();
    if (!s) return false;
    auto& f = s->GetForm<TUniFormSelectItem>();
    // The results are reset on every open, so a cancelled pick leaves 0 and an empty price.
    f.ResultItemId = 0;
    f.ResultPrice = db::Money();
    // Returns false, with nothing shown, when there is no session or the categories or the items
    // cannot be read.
    if (!f.FxOpen() || !f.LoadItems(Condition, "")) return false;
    f.ShowModal(std::move(Callback));
    return true;
}
