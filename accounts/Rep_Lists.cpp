/*
 * Lists bills or orders for four report kinds: bills, orders and a tax report of each. One form
 * class serves them all, and a kind chooses the form and screen names, the template, bills or
 * orders, whether the full criteria are shown, and whether the tax columns are selected. ReportSql
 * builds a base select for the chosen table and adds the conditions of the filled criteria. Each
 * subclass only passes its kind, and each Show function opens it under that kind's screen key and
 * form name.
 */
#include "accounts/Rep_Lists.h"

#include "core/Common_Sql.h"
#include "platform/db/Dialect.h"
#include "platform/os/Text.h"

namespace {

const TRepListKind kBills{"Rep_Bills", "RepBills", {"Bills Report", "قائمة الفواتير"}, "BillsList", false, true, false};
const TRepListKind kOrders{"Rep_Orders", "RepOrders", {"Orders Report", "تقرير الطلبات خلال فترة"}, "OrdersList", true,
                           true,         false};
const TRepListKind kTax{"Rep_Tax", "RepTax", {"Bills  Tax Report", "تقرير ضريبة الفواتير"}, "BillsTaxList", false,
                        false,     true};
const TRepListKind kOrdersTax{
    "Rep_Orders_Tax", "RepOrdersTax", {"Orders tax Report", "تقرير ضريبة الطلبات"}, "OrderstaxList", true, false, true};

// Left joins keep bills with no customer, table or user. Tax adds two columns before Paid.
std::string BillsSql(db::Engine Engine, bool Tax) {
    // Unit_id is text: the table number is compared as text on both engines.
    return std::string("SELECT B.Bill_id, B.Bill_date, B.Bill_time, B.Total_Cost, B.Credits, B.Dues, ") +
           (Tax ? "B.Added_Tax_Perc, B.Added_Tax_amount, " : "") +
           "B.Paid, B.IsClosed, B.deleted, C.Name_a As CustomerNameA, C.Name_e As CustomerNameE, "
           "secUsers.User_Name, U.Unit_id FROM ((Bill B LEFT JOIN Customers C ON B.Cust_id = C.Cust_id) "
           "LEFT JOIN Units U ON " +
           db::castText(Engine, "B.Table_id", 15) + " = U.Unit_id) LEFT JOIN secUsers ON B.User_id = secUsers.User_id ";
}

// The orders select has no Units join, but it adds the customer's phone and shipping address.
std::string OrdersSql(bool Tax) {
    return std::string("SELECT O.Order_id, O.Cust_id, O.Order_date, O.Order_time, O.Total_Cost, O.Credits, O.Dues, ") +
           (Tax ? "O.Added_Tax_Perc, O.Added_Tax_amount, " : "") +
           "O.Paid, O.Delivered, C.Name_a As CustomerNameA, C.Name_e As CustomerNameE, C.Phone, C.Ship_addr, "
           "secUsers.User_Name FROM (Orders O LEFT JOIN Customers C ON O.Cust_id = C.Cust_id) "
           "LEFT JOIN secUsers ON O.User_id = secUsers.User_id ";
}

// "Column Like 'typed%'" on the text of a number column; "" for blank text.
std::string NumberPrefix(db::Engine Engine, const char* Column, const web::Edit* Edit) {
    // A null edit counts as blank, as it is for kinds without the full criteria. A typed "12"
    // matches 12, 120 and 1234.
    const std::string typed = Edit ? os::Trim(Edit->Text()) : std::string();
    return typed.empty() ? std::string() : db::likeCondition(Engine, db::castText(Engine, Column, 15), typed + "*");
}

}  // namespace

// A kind with full criteria gets a 200-high panel, and one without gets 90. Rows step by 32 from
// 8: the dates, then customer at 72, the number at 104, table or phone at 136, and the cash check
// at 168.
TRepList::TRepList(const TRepListKind& Kind)
    : TRepCriteria(Kind.FormName, Kind.ScreenKey, Kind.Caption, Kind.Template, Kind.AllCriteria ? 200 : 90),
      Kind(Kind) {
    if (Kind.Orders)
        AddDateRange("FromOrderDate", "ToOrderDate", "btnOrderDateFrom", "btnOrderDateTo",
                     {"Order Date From", "من تاريخ الطلب"}, {"Order Date To", "الى تاريخ الطلب"}, 8);
    else
        AddDateRange("FromBillDate", "ToBillDate", "btnBillDateFrom", "btnBillDateTo",
                     {"Bill Date From", "من تاريخ الفاتورة"}, {"Bill Date To", "الى تاريخ الفاتورة"}, 8);
    // Without full criteria the other criterion pointers stay null. ReportSql and
    // ClearReportCriteria check them before use.
    if (!Kind.AllCriteria) return;
    AddCustomerCriterion(8, 72);
    if (Kind.Orders) {
        OrderID = AddEdit("OrderID", {"Order no.", "رقم الطلب"}, 8, 104, 130);
        CustPhone = AddEdit("CustPhone", {"Phone", "التليفون"}, 8, 136, 130);
        OrderID->SetCharFilter("0123456789");
    } else {
        BillID = AddEdit("BillID", {"Bill no.", "رقم الفاتورة"}, 8, 104, 130);
        TableID = AddEdit("TableID", {"Table ID", "الطاولة"}, 8, 136, 130);
        BillID->SetCharFilter("0123456789");
        chCashCustomer = new web::CheckBox(Criteria, "chCashCustomer");
        chCashCustomer->SetBounds(8, 168, 300, 24);
        chCashCustomer->SetCaption({"Show Cash Customer only", "اظهار العميل الكاش فقط"});
    }
}

std::string TRepList::ReportSql() const {
    const db::Engine engine = Engine();
    std::string where;
    if (Kind.Orders) {
        AddCondition(NumberPrefix(engine, "O.Order_id", OrderID), where);
        AddCondition(RepDateCondition("O.Order_date", FromDateInt, ToDateInt), where);
        AddCondition(CustomerCondition(), where);
        if (CustPhone && !os::Trim(CustPhone->Text()).empty())
            AddCondition(db::likeCondition(engine, "C.Phone", os::Trim(CustPhone->Text()) + "*"), where);
        // "(1=1)" lets the conditions be joined with " And " whether or not any were added.
        return OrdersSql(Kind.Tax) + "Where (1=1)" + (where.empty() ? "" : " And " + where) + " ORDER BY O.Order_id";
    }
    // With the box checked, only bills with Table_id 0 are listed.
    if (chCashCustomer && chCashCustomer->Checked()) AddCondition("B.Table_id = 0", where);
    AddCondition(NumberPrefix(engine, "B.Bill_id", BillID), where);
    AddCondition(RepDateCondition("B.Bill_date", FromDateInt, ToDateInt), where);
    AddCondition(CustomerCondition(), where);
    if (TableID && !os::Trim(TableID->Text()).empty())
        AddCondition("U.Unit_id = " + db::quote(os::Trim(TableID->Text())), where);
    // The bill lists always leave out deleted bills.
    return BillsSql(engine, Kind.Tax) + "Where (B.Deleted = 0)" + (where.empty() ? "" : " And " + where) +
           " ORDER BY B.Bill_id";
}

void TRepList::ClearReportCriteria() {
    TRepCriteria::ClearReportCriteria();
    for (web::Edit* e : {BillID, TableID, OrderID, CustPhone})
        if (e) e->SetText("");
}

TRepBills::TRepBills() : TRepList(kBills) {}
TRepOrders::TRepOrders() : TRepList(kOrders) {}
TRepTax::TRepTax() : TRepList(kTax) {}
TRepOrdersTax::TRepOrdersTax() : TRepList(kOrdersTax) {}

// Using the kind's keys means the permission checked and the form name searched match the form
// that gets built.
void ShowRepBills() { ShowRepForm<TRepBills>(kBills.ScreenKey, kBills.FormName); }
void ShowRepOrders() { ShowRepForm<TRepOrders>(kOrders.ScreenKey, kOrders.FormName); }
void ShowRepTax() { ShowRepForm<TRepTax>(kTax.ScreenKey, kTax.FormName); }
void ShowRepOrdersTax() { ShowRepForm<TRepOrdersTax>(kOrdersTax.ScreenKey, kOrdersTax.FormName); }
