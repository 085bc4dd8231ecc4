/*
 * Form for the sales of one item over a date range. Its message table is registered once at
 * start-up and held by Fx for this form. The constructor adds the item combo and the date range
 * and hides Clear. OpeningStep fills the combo from Items and then clears the criteria. ReportSql
 * refuses when no valid item is selected. Otherwise it joins that item's bill lines and order
 * lines into one list, both filtered by the same dates.
 */
#include "accounts/Rep_ItemsSales.h"

#include "core/Common_Controls.h"
#include "core/Common_Sql.h"
#include "core/Common_Types.h"
#include "platform/os/Text.h"

namespace {

constexpr MsgDef kMessages[] = {
    {1, "يجب اختيار اسم صنف", "You must Enter item name."},
};
// Registration happens during static initialisation. The constructor's (void) use of kRegistered
// only refers to the flag.
const bool kRegistered = RegisterMsgTable("TRepItemsSales.Fx", kMessages);

}  // namespace

TRepItemsSales::TRepItemsSales()
    : TRepCriteria("RepItemsSales", "Rep_ItemsSales", {"Items Report", "تقرير صنف خلال فترة"}, "ItemSalesList", 110),
      Fx("RepItemsSales", "Fx", kMessages) {
    (void)kRegistered;
    AddMsgHolder(Fx);
    auto* label = new web::Label(Criteria, "lItemsList");
    label->SetBounds(8, 8, 150, 24);
    label->SetCaption({"Item name :", "اسم الصنف :"});
    ItemsList = new web::ComboBox(Criteria, "ItemsList");
    ItemsList->SetBounds(158, 8, 300, 26);
    AddDateRange("FromDate", "ToDate", "FromDate_", "ToDate_", {"From Date :", " من تاريخ :"},
                 {"To Date :", " الى تاريخ :"}, 40);
    btnClearAll->SetVisible(false);
}

void TRepItemsSales::OpeningStep() {
    // Each combo entry is keyed by Item_id, with the Arabic and English names offered.
    FillKeyCombo(*ItemsList, "Select Item_id, Name_a, Name_e From Items ;", "Item_id", "Name_a", "Name_e", false);
    ClearReportCriteria();
}

void TRepItemsSales::ClearReportCriteria() {
    TRepCriteria::ClearReportCriteria();
    // After a clear no item is selected, so Print refuses until one is chosen.
    ItemsList->SetItemIndex(-1);
}

std::string TRepItemsSales::ReportSql() const {
    std::string key;
    // The key is read only while an entry is selected. An empty, unparsable or non-positive key
    // shows message 1 and aborts.
    if (ItemsList->ItemIndex() >= 0) ComboKey(*ItemsList, key);
    long long item = 0;
    if (key.empty() || !os::ParseInteger(key, item) || item <= 0)
        MsgAndAbort(Fx.GetItem(1), const_cast<TRepItemsSales*>(this));
    std::string bills, orders;
    // The same picked dates filter bills by Bill_date and orders by Order_date. The item number
    // comes from parsing, so only its digits enter the statement.
    AddCondition(RepDateCondition("B.Bill_date", FromDateInt, ToDateInt), bills);
    AddCondition("BI.Item_id = " + std::to_string(item), bills);
    AddCondition(RepDateCondition("O.Order_date", FromDateInt, ToDateInt), orders);
    AddCondition("OI.Item_id = " + std::to_string(item), orders);
    // Union All: two equal lines (same day, price and quantity) are two sales, not one.
    return "Select BI.Item_id As ID, B.Bill_date As Idate, BI.Rate As Price, BI.Qty As Q, I.Name_a As ItemNameA, "
           "I.Name_e As ItemNameE From (Bill_items BI Left Join Items I On (BI.Item_id=I.Item_id)) "
           "Left Join Bill B On (BI.Bill_id=B.Bill_id) Where " +
           bills +
           " Union All Select OI.Item_id As ID, O.Order_date As Idate, OI.Rate As Price, OI.Qty As Q, "
           "I.Name_a As ItemNameA, I.Name_e As ItemNameE From (Orders_items OI Left Join Items I "
           "On (OI.Item_id=I.Item_id)) Left Join Orders O On (OI.Order_id=O.Order_id) Where " +
           orders + " Order By 2, 1";
}

void ShowRepItemsSales() { ShowRepForm<TRepItemsSales>("Rep_ItemsSales", "RepItemsSales"); }
