/*
 * Holds the process's screen and procedure registries as function-local statics, created on first
 * use; readers get them through const references, while the Register functions append to them.
 * Both registries are plain vectors searched front to back, so the first entry of a key wins and a
 * later duplicate shows only through Entries(). Screen keys match exactly, procedure names
 * ignoring letter case. GetScreenName reads the process registry, so it finds the system names
 * only after RegisterSystemScreens() has run.
 */
#include "core/Screen_Registry.h"

#include <mutex>

#include "platform/os/Text.h"

namespace {

// The only writable path to the process's screen registry; ScreenRegistry() hands out the same
// object as const.
TScreenRegistry& MutableScreens() {
    static TScreenRegistry registry;
    return registry;
}

TProcRegistry& MutableProcs() {
    static TProcRegistry registry;
    return registry;
}

// Every screen in the order its module registers it. Some modules register a key that is not
// their own (the menu items list registers under the lists screen key, so that key stands twice
// and its names come from the first entry), and some keys name no screen at all; they still
// appear in rights lists built from the registry.
struct ScreenEntry {
    const char* key;
    const char* english;
    const char* arabic;
};
// For Setup_list_Form, GetScreenName(..., false) answers "Setup_list_Form", because the "Items
// List" row comes later.
constexpr ScreenEntry kSystemScreens[] = {
    {"Items_Types", "Items Types", "أنواع الأصناف"},
    {"Group_Details", "Group_Details", "بيانات مجموعة"},
    {"User_Details", "User_Details", "بيانات مستخدم"},
    {"Group_Sec", "Group_Sec", "المجموعات والمستخدمين"},
    {"Setup_list_Form", "Setup_list_Form", "اعداد قوائم البرنامج "},
    {"Cust_Edit", "Customer details", "بيانات نزيل"},
    {"Cust_List", "Customers list", "سجلات النزلاء"},
    {"Setup_list_Form", "Items List", "قوائم الأصناف"},
    {"Voucher_Collect", "Credits advise", "سند قبض"},
    {"Voucher_Outlay", "Debits advise", "سند صرف"},
    {"Rest_Invoice", "Resturant Invoice", "فاتورة مطعم"},
    {"Tables_List", "Tables List", "قائمة الطاولات"},
    {"Settings_General", "General settings", "إعدادات عامة"},
    {"Settings_Acc_Integration", "Link To Accounts", "الربط بالحسابات المالية"},
    {"Settings_Vouchers", "Settings for dredits advice, debits advice and invoices",
     "إعدادات سندات القبض والصرف والفواتير"},
    {"Settings_Tesa", "Tesa setup", "إعدادات نظام Tesa"},
    {"Tables_Types", "Tables Types", "أنواع الطاولات"},
    {"Rest_Invoice_Cash", "Resturant Cash Invoice", "فاتورة مطعم نقدى"},
    {"Bills_List", "Bills List", "قائمة الفواتير"},
    {"Order_Invoice", "Order Invoice", "فاتورة طلبية"},
    {"Cash_Deposit", "Cash deposit", "إيداع نقدي بالصندوق"},
    {"Cash_Draw", "Cash draw", "سحب نقدي من الصندوق"},
    {"Cheque_Draw", "Cheque draw", "سند سحب شيكات"},
    {"CreditCard_Draw", "Credit Card draw", "سند سحب كارت إئتمان"},
    {"Cash_Book", "Cash book", "يومية الصندوق"},
    {"Vouchers_Preview", "Vouchers Preview", "استعراض السندات"},
    {"New_Cash_Transfer", "  New Cash Transfer", "  سند تحويل مالية "},
    {"Cash_Transfer", " Transfer Vouchers", "تحويلات مالية"},
    {"Orders_List", "Orders List", "الطلبيات"},
    {"Rep_Tables", "Tables List Report", "تقرير الطاولات"},
    {"Rep_Bills", "Bills Report", "تقرير الفواتير"},
    {"Rep_Customers", "Customers Report", "تقرير العملاء"},
    {"Rep_ItemsSales", "Items Report", "تقرير صنف خلال فترة"},
    {"Rep_Orders", "Orders Report", "تقرير الطلبات خلال فترة"},
    {"Rep_Tax", "Bills  Tax Report", "تقرير ضريبة الفواتير"},
    {"Rep_Orders_Tax", "Orders tax Report", "تقرير ضريبة الطلبات"},
    {"Temic_Hotel_Lock_v20", "Temic Hotel Lock v20", "Temic Hotel Lock v20"},
    {"Reciept_Options", "Reciept Optrions", "خيارات الايصالات"},
    {"Reciept_Order_Options", "Receipt order options", "خيارات  الايصالات للطلب"},
};

}  // namespace

void TScreenRegistry::Register(std::string Key, std::string EnglishName, std::string ArabicName) {
    // Appends without looking for the key, so registering a key twice keeps both entries in order.
    entries_.push_back({std::move(Key), std::move(EnglishName), std::move(ArabicName)});
}

// The scan is linear in the number of entries; the pointer it returns points into the vector, so a
// later Register that makes the vector reallocate leaves it dangling.
const TScreen_List* TScreenRegistry::Find(std::string_view Key) const {
    for (const auto& e : entries_)
        if (e.Key == Key) return &e;
    return nullptr;
}

void TProcRegistry::Register(std::string Name, std::function<void()> Proc) {
    entries_.push_back({std::move(Name), std::move(Proc)});
}

const ProcListItemRec* TProcRegistry::Find(std::string_view Name) const {
    // "OpenCash" and "opencash" find the same procedure, the first one registered under either
    // spelling.
    for (const auto& e : entries_)
        if (os::EqualsIgnoreCase(e.Proc_Name, Name)) return &e;
    return nullptr;
}

const TScreenRegistry& ScreenRegistry() { return MutableScreens(); }
const TProcRegistry& ProcRegistry() { return MutableProcs(); }

void RegisterScreen(std::string Key, std::string EnglishName, std::string ArabicName) {
    MutableScreens().Register(std::move(Key), std::move(EnglishName), std::move(ArabicName));
}

void RegisterProc(std::string Name, std::function<void()> Proc) {
    MutableProcs().Register(std::move(Name), std::move(Proc));
}

// Appends the whole table on each call, so two calls on one registry make every entry appear
// twice.
void RegisterSystemScreens(TScreenRegistry& Registry) {
    for (const auto& e : kSystemScreens) Registry.Register(e.key, e.english, e.arabic);
}

void RegisterSystemScreens() {
    // std::call_once makes repeated or concurrent calls fill the process registry only once,
    // unlike the overload that takes a registry.
    static std::once_flag once;
    std::call_once(once, [] { RegisterSystemScreens(MutableScreens()); });
}

std::string GetScreenName(std::string_view Key, bool Arabic) {
    const TScreen_List* e = ScreenRegistry().Find(Key);
    // An unknown key gives an empty string rather than the key itself.
    if (!e) return {};
    return Arabic ? e->ScreenNameA : e->ScreenNameE;
}
