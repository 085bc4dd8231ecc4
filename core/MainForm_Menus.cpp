/*
 * Holds the main page's menu data as two constant tables and hands them out as spans. One table
 * gives the toolbar buttons and the popup menu each opens; the other gives the items of those
 * menus and the action each runs. BuildMenus creates buttons, popups and items from them in table
 * order, and MenueClick finds a clicked item's action by its name.
 */
#include "core/MainForm_Menus.h"

namespace {
using A = TMainMenuAction;

// The screens behind OpenScreen are opened through the opener table; the screens of later
// work (lists, bills, orders, vouchers, reports, users, general settings) have no opener until
// their units register one, and their items do nothing meanwhile.
constexpr TMainMenuEntry kEntries[] = {
    {"pmSetupData", "mSettupprogramlists", "Setup program list", "قوائم البرنامج", A::OpenScreen, "Setup_list_Form",
     nullptr, true, nullptr},
    {"pmSetupData", "mCustomers", "Customers", "العملاء", A::OpenScreen, "Cust_List", nullptr, true, nullptr},
    {"pmSetupData", "mtablesTypes", "Tables Types", "أنواع الطاولات", A::OpenScreen, "Tables_Types", nullptr, true,
     nullptr},
    {"pmSetupData", "mtablesList", "Tables List", "قوائم الطاولات", A::OpenScreen, "Tables_List", nullptr, true,
     nullptr},
    {"pmSetupData", "mItemsTypes", "Items Types", "انواع الأصناف", A::OpenScreen, "Items_Types", nullptr, true,
     nullptr},
    {"pmSetupData", "mItemsListDetails", "Items List", "قائمة الاصناف ", A::OpenScreen, "Items_List", nullptr, true,
     nullptr},

    {"pmOperation", "mBillsList", "Resturant Bills", "فواتير المطعم", A::OpenScreen, "Bills_List", nullptr, true,
     nullptr},
    {"pmOperation", "mOrdersList", "Orders List", "الطلبيات", A::OpenScreen, "Orders_List", nullptr, true, nullptr},
    {"pmOperation", "mOrderInvoice", "New Order", "طلب جديد", A::OpenScreen, "Order_Invoice", nullptr, false, nullptr},
    {"pmOperation", "mCashBook", "Cash Book", "يومية الصندوق", A::OpenScreen, "Cash_Book", nullptr, true, nullptr},
    {"pmOperation", "mVouchersPreview", "Vouchers Preview", "عرض السندات", A::OpenScreen, "Vouchers_Preview", nullptr,
     true, nullptr},
    {"pmOperation", "mTransferVouchers", "Transfer Vouchers", "تحويل سندات", A::OpenScreen, "Cash_Transfer", nullptr,
     true, nullptr},

    {"pmReports", "mTables", "Tables Report", "تقرير الطاولات", A::OpenScreen, "Rep_Tables", nullptr, true, nullptr},
    {"pmReports", "mCustomersList", "Customers List", "قائمة العملاء", A::OpenScreen, "Rep_Customers", nullptr, true,
     nullptr},
    {"pmReports", "mBillsReport", "Bills Report", "تقرير الفواتير", A::OpenScreen, "Rep_Bills", nullptr, true, nullptr},
    {"pmReports", "mOrdersReport", "Orders Report", "تقرير الطلبيات", A::OpenScreen, "Rep_Orders", nullptr, true,
     nullptr},
    {"pmReports", "mSalesforItem", "Sales for Item", "مبيعات صنف", A::OpenScreen, "Rep_ItemsSales", nullptr, true,
     nullptr},
    {"pmReports", "mtaxreport1", "Bills Tax report", "ضرائب الفواتير ", A::OpenScreen, "Rep_Tax", nullptr, true,
     nullptr},
    {"pmReports", "mOrderstaxReport1", "Orders tax Report", "تقرير  ضرائب الطلبيات", A::OpenScreen, "Rep_Orders_Tax",
     nullptr, true, nullptr},

    {"MenuSettings", "mSecurity", "Users and security", "الصلاحيات", A::OpenScreen, "Group_Sec", nullptr, true,
     nullptr},
    {"MenuSettings", "mChangeUser", "Change Current user", "تغيير  المستخدم الحالى", A::ChangeUser, nullptr, nullptr,
     true, nullptr},
    {"MenuSettings", "mabout", "About program", "معلومات عن البرنامج", A::About, nullptr, nullptr, true, nullptr},
    {"MenuSettings", "mGeneralsetting", "General setting", "الإعدادات العامة", A::OpenScreen, "Settings_General",
     nullptr, true, nullptr},
    {"MenuSettings", "Arrangeiconsby1", "Arrange icons by", "ترتيب الايقونات ", A::SubMenu, nullptr, nullptr, true,
     nullptr},
    {"MenuSettings", "mArrangeUnitno", "Table  no.", "رقم الطاولة", A::ArrangeByNo, nullptr, "Arrangeiconsby1", true,
     nullptr},
    {"MenuSettings", "mArrangeUnittype", "table type", "نوع الطاولة ", A::ArrangeByType, nullptr, "Arrangeiconsby1",
     true, nullptr},
    {"MenuSettings", "ByRentstatus1", "By Rent status", "حسب حالة الايجار", A::Nothing, nullptr, "Arrangeiconsby1",
     true, nullptr},
    {"MenuSettings", "mEndProgram", "End Program", "انهاء البرنامج", A::EndProgram, nullptr, nullptr, true, "Alt+X"},
};

// Each row reads: button name, English and Arabic captions, and the popup it opens. Row order is
// the left-to-right placement on the toolbar. Each popup named here must be the menu named by its
// entries, since entries find their popup by this name. The ampersand of "&Reports" is stripped
// from the caption.
constexpr TMainMenuButton kButtons[] = {
    {"btnc_Setupdata", "Setup data", "التجهيز", "pmSetupData"},
    {"btnc_Transactions", "Operations", "الاجراءات", "pmOperation"},
    {"btnc_Reports", "&Reports", "تقارير", "pmReports"},
    {"btnc_Systemcontrol", "Options", "إعدادات", "MenuSettings"},
};
}  // namespace

// Both spans view static arrays, so they stay valid for the whole program.
std::span<const TMainMenuEntry> MainMenuEntries() { return kEntries; }
std::span<const TMainMenuButton> MainMenuButtons() { return kButtons; }
