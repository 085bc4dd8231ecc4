/*
 * Describes the database schema as catalog tables with columns, keys and indexes, plus seed rows
 * for the lookup lists, and turns these into statements for each engine. BuildTables and BuildSeed
 * run once, through the cached SchemaTables and SchemaSeedRows. RegisterSchemaCatalog loads the
 * tables into a fresh catalog, which the script generator, the index repair and the column
 * widening each build for themselves. The full script is the catalog's statements with the seed
 * rows, followed by the Box_days and Bill_days trigger statements. The two repair functions work
 * on a live connection and return the statements that failed instead of stopping.
 */
#include "core/SchemaScript.h"

#include <strings.h>

#include <stdexcept>

#include "core/Bill_Days.h"
#include "core/Box_Days.h"

namespace {

using db::CatalogColumn;
using db::CatalogIndex;
using db::CatalogTable;
using db::ColumnType;
using db::SeedRow;

// Passed as the notNull argument of the column helpers.
constexpr bool NN = true;  // not null

// A null def leaves defaultSql untouched. Among the helpers below, only Var passes a size other
// than 0.
CatalogColumn Col(const char* name, ColumnType type, int size, bool notNull, const char* def) {
    CatalogColumn c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.notNull = notNull;
    if (def) c.defaultSql = def;
    return c;
}
// Each helper fixes a type. Money always defaults to 0, and Text and Bit never carry the not-null
// flag.
CatalogColumn Int(const char* n, bool nn = false, const char* def = nullptr) {
    return Col(n, ColumnType::Integer, 0, nn, def);
}
// IntDef0 and SmallDef0 allow null but default to 0.
CatalogColumn IntDef0(const char* n) { return Int(n, false, "0"); }
CatalogColumn Small(const char* n, bool nn = false, const char* def = nullptr) {
    return Col(n, ColumnType::Smallint, 0, nn, def);
}
CatalogColumn SmallDef0(const char* n) { return Small(n, false, "0"); }
CatalogColumn Tiny(const char* n, const char* def) { return Col(n, ColumnType::Tinyint, 0, false, def); }
CatalogColumn Bit(const char* n, const char* def = nullptr) { return Col(n, ColumnType::Bit, 0, false, def); }
CatalogColumn Money(const char* n) { return Col(n, ColumnType::Money, 0, false, "0"); }
CatalogColumn Var(const char* n, int size, bool nn = false) { return Col(n, ColumnType::Varchar, size, nn, nullptr); }
CatalogColumn Text(const char* n) { return Col(n, ColumnType::Text, 0, false, nullptr); }

// The third member is left false here; the secUsers indexes give it true.
CatalogIndex Index(const char* name, std::vector<std::string> columns) { return {name, std::move(columns), false}; }

CatalogTable Table(const char* name, std::vector<CatalogColumn> columns, std::vector<std::string> keys,
                   std::vector<CatalogIndex> indexes = {}) {
    // Indexes are taken as given; only the keys are checked against the columns.
    CatalogTable t{name, std::move(columns), std::move(indexes)};
    // Key columns are flagged in column order; every table's key lists its columns in that order.
    for (auto& k : keys) {
        bool found = false;
        // Names match without regard to case, so the key "List_id" flags the column "List_Id" of
        // Lists. Every column of that name is flagged.
        for (auto& c : t.columns)
            if (::strcasecmp(c.name.c_str(), k.c_str()) == 0) c.key = found = true;
        // A key that names no column throws std::logic_error. This is raised the first time
        // SchemaTables builds the list.
        if (!found) throw std::logic_error("key column " + k + " missing in " + t.name);
    }
    return t;
}

// Six money balances, each defaulting to 0, that both ledger tables append after their key
// columns.
std::vector<CatalogColumn> LedgerBalances() {
    return {Money("Start_debits"),  Money("Start_credits"), Money("Trans_debits"),
            Money("Trans_credits"), Money("End_debits"),    Money("End_credits")};
}

std::vector<CatalogColumn> Concat(std::vector<CatalogColumn> a, const std::vector<CatalogColumn>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<CatalogTable> BuildTables() {
    // secUsers below defaults Features to 4095 for a new account, while secUsersList rows default
    // it to 0.
    std::vector<CatalogTable> t;
    // Security tables.
    t.push_back(Table("secUsers",
                      {Int("User_id", NN), Int("Parent_id", false, "0"), Var("User_name", 50, NN),
                       Var("User_pass", 128), Int("Features", false, "4095"), Tiny("Expires", "0"),
                       Int("Expire_date", false, "0"), Tiny("Expired", "0"), Var("Phone", 15), Var("Email", 128)},
                      {"User_id"},
                      {{"secUsers_K0", {"User_id"}, true},
                       {"secUsers_K1", {"User_name"}, true},
                       {"secUsers_K2", {"Parent_id", "User_id"}, true}}));
    // Keyed on the pair, so each user holds at most one row per Sec_ID.
    t.push_back(Table("secUsersList",
                      {Int("User_id", NN), Small("Sec_ID", NN), Var("Sec_name", 50, NN), Int("Features", false, "0")},
                      {"User_id", "Sec_ID"}));
    // The key is date, time and user, so one user gets at most one secLog row per Log_date and
    // Log_time.
    t.push_back(
        Table("secLog",
              {Int("Log_date", NN), Int("Log_time", NN), Int("User_id", NN), Small("Sec_ID"), Var("OP_Remarks", 100)},
              {"Log_date", "Log_time", "User_id"}));
    // Dept_ID and User_ID are part of the key and default to 0, so one Setting_id can hold a value
    // for each department and user pair.
    t.push_back(Table("Settings",
                      {Int("Setting_id", NN), Var("Setting_name", 50), Var("Setting_value", 128), IntDef0("Dept_ID"),
                       IntDef0("User_ID")},
                      {"Setting_id", "Dept_ID", "User_ID"}));
    // Is_system defaults to 0 and Can_Add to 1 for lists not seeded below.
    t.push_back(
        Table("List_Names",
              {Int("List_Id"), Var("Name_a", 50), Var("Name_e", 50), Bit("Is_system", "0"), Bit("Can_Add", "1")},
              {"List_Id"}));
    // The key is spelt List_id and Item_id; the case-blind match in Table finds List_Id and
    // Item_Id.
    t.push_back(Table("Lists",
                      {Int("List_Id"), Int("Item_Id"), Var("Name_a", 50), Var("Name_e", 50), Bit("Can_Del", "1"),
                       Bit("Can_Edit", "1")},
                      {"List_id", "Item_id"}));
    // General tables.
    t.push_back(
        Table("Customers",
              {Int("Cust_id", NN), Var("Phone", 15), Var("Name_a", 100), Var("Name_e", 100), Var("Bill_name", 100),
               Var("Bill_company", 100), Var("Bill_addr", 250), Var("Bill_mail", 80), Var("Ship_addr", 250),
               Money("Credit_limit"), Money("Debits"), Money("Credits"), Bit("Active"), Text("Remarks")},
              {"Cust_id"}));
    // Bill has two plain indexes, on Bill_date and on Cust_id. Cust_id, Voucher_id, User_id and
    // Deleted all default to 0.
    t.push_back(Table("Bill", {Int("Bill_id", NN),
                               Int("Bill_date"),
                               Int("Bill_time"),
                               IntDef0("Cust_id"),
                               Var("Ship_addr", 250),
                               Small("Order_Type"),
                               Small("Table_id"),
                               Small("Rent_id"),
                               Money("Total_cost"),
                               Money("Disc"),
                               Money("Credits"),
                               Money("Dues"),
                               IntDef0("Voucher_id"),
                               Bit("Deleted", "0"),
                               Bit("Paid"),
                               Bit("IsClosed"),
                               Small("Notes_id"),
                               IntDef0("User_id"),
                               Money("Added_Tax_amount"),
                               Money("Added_Tax_Perc")},
                      {"Bill_id"}, {Index("Bill_Date", {"Bill_date"}), Index("Bill_Cust", {"Cust_id"})}));
    // Keyed on bill and item, so an item appears once per bill.
    t.push_back(Table("Bill_items",
                      {Int("Bill_id", NN), Small("Item_id", NN), Small("Notes_id"), Money("Rate"), Money("Qty"),
                       Money("Added_Tax_amount"), Money("Added_Tax_Perc")},
                      {"Bill_id", "Item_id"}));
    t.push_back(Table("Items",
                      {Small("Item_id", NN), Var("Name_a", 100), Var("Name_e", 100), Small("Cat_id"), Money("Price")},
                      {"Item_id"}));
    // Items_Cat numbers its categories in a column named Item_id, the same name Items uses for its
    // items.
    t.push_back(Table("Items_Cat", {Small("Item_id", NN), Var("Name_a", 100), Var("Name_e", 100)}, {"Item_id"}));
    // Like Bill, Orders is indexed by date and by customer, and its key is the order number alone.
    t.push_back(Table("Orders",
                      {Int("Order_id", NN), Int("Order_date"), Int("Order_time"), IntDef0("Cust_id"),
                       Var("Ship_addr", 250), Var("Phone", 15), Money("Total_cost"), Money("Disc"), Money("Credits"),
                       Money("Dues"), IntDef0("Voucher_id"), Bit("Deleted", "0"), Bit("Paid"), Bit("Delivered"),
                       IntDef0("User_id"), Money("Added_Tax_amount"), Money("Added_Tax_Perc")},
                      {"Order_id"}, {Index("Orders_Date", {"Order_date"}), Index("Orders_Cust", {"Cust_id"})}));
    t.push_back(Table("Orders_items",
                      {Int("Order_id", NN), Small("Item_id", NN), Small("Notes_id"), Money("Rate"), Money("Qty"),
                       Money("Added_Tax_amount"), Money("Added_Tax_Perc")},
                      {"Order_id", "Item_id"}));
    t.push_back(Table("UnitTypes",
                      {Small("Unit_type", NN), Var("Name_a", 50, NN), Var("Name_e", 50, NN), SmallDef0("Seat_Count"),
                       SmallDef0("Image_id")},
                      {"Unit_type"}));
    t.push_back(
        Table("LStatus", {Small("Status_id", NN), Var("Name_a", 50, NN), Var("Name_e", 50, NN)}, {"Status_id"}));
    // Units are keyed on a text Unit_id of up to 15 characters; Status_id, Bill_id, Gx, Gy and
    // User_id default to 0.
    t.push_back(Table("Units",
                      {Var("Unit_id", 15, NN), Small("Unit_type", NN), Text("Remarks"), SmallDef0("Status_id"),
                       IntDef0("Bill_id"), SmallDef0("Gx"), SmallDef0("Gy"), IntDef0("User_id")},
                      {"Unit_id"}));
    // Cust_ledger is keyed on customer, year and month; Cash_ledger below is keyed on year and
    // month alone.
    t.push_back(Table("Cust_ledger",
                      Concat({Int("Cust_id", NN), Small("Year_id", NN), Small("Month_id", NN)}, LedgerBalances()),
                      {"Cust_id", "Year_id", "Month_id"}));
    t.push_back(Table("Cash_ledger", Concat({Small("Year_id", NN), Small("Month_id", NN)}, LedgerBalances()),
                      {"Year_id", "Month_id"}));
    t.push_back(Table("VoucherTypes", {Small("Voucher_type", NN), Var("Name_a", 50, NN), Var("Name_e", 50, NN)},
                      {"Voucher_type"}));
    t.push_back(
        Table("PayMethods", {Small("Pay_method", NN), Var("Name_a", 50, NN), Var("Name_e", 50, NN)}, {"Pay_method"}));
    // Vouchers are keyed on type and number together, so the same Voucher_id may occur once under
    // each Voucher_type.
    t.push_back(Table(
        "Vouchers", {Small("Voucher_type", NN), Int("Voucher_id", NN),   Int("Voucher_date"),  Small("Voucher_time"),
                     IntDef0("Cust_id"),        IntDef0("Bill_id"),      IntDef0("Order_id"),  Money("Debits"),
                     Money("Credits"),          SmallDef0("Pay_method"), Var("Check_id", 20),  Int("Check_date"),
                     Var("Check_bank", 50),     Small("Card_type"),      Var("Remarks", 100),  IntDef0("User_id"),
                     Bit("Deleted", "0"),       Bit("Posted", "0"),      SmallDef0("Bank_id"), Bit("Is_Transfer", "0"),
                     Bit("Is_insTransfer", "0")},
        {"Voucher_type", "Voucher_id"},
        // A bill's and an order's payments, a customer's and the lists by day (the
        // boxes' balances read Box_days).
        {Index("Vouchers_Bill", {"Bill_id"}), Index("Vouchers_Order", {"Order_id"}),
         Index("Vouchers_Cust", {"Cust_id"}), Index("Vouchers_Date", {"Voucher_date"})}));
    // The Box_days columns come from BoxDaysTable, which sits beside its trigger statements.
    t.push_back(BoxDaysTable());  // kept by a trigger on Vouchers
    // The bills list's count and totals per day, walk-in or not (kept by a trigger on Bill, see
    // core/Bill_Days.h).
    t.push_back(Table("Bill_days",
                      {Int("Bill_date", NN), Small("Walk_in", NN), Small("Slot", NN), IntDef0("Bills"),
                       Money("Total_cost"), Money("Credits"), Money("Dues")},
                      {"Bill_date", "Walk_in", "Slot"}));
    // Both voucher numbers, Voucher_ID_From and Voucher_ID_To, are not null.
    t.push_back(Table("CashTransfer",
                      {Int("Transfer_id", NN), Int("Transfer_date"), Small("Transfer_time"), IntDef0("User_id"),
                       IntDef0("User_ID_From"), IntDef0("User_ID_To"), Money("Amount"), Int("Voucher_ID_From", NN),
                       Int("Voucher_ID_To", NN), Var("Remarks", 100), Bit("Deleted", "0")},
                      {"Transfer_id"}, {Index("CashTransfer_Date", {"Transfer_date"})}));
    // Both voucher numbers are again not null; the only index is on Cust_id.
    t.push_back(
        Table("CashTransferBetweenBooks",
              {Int("Transfer_id", NN), Int("Transfer_date"), Small("Transfer_time"), IntDef0("Cust_id"),
               IntDef0("Bill_id"), IntDef0("User_id"), IntDef0("Book_ID_From"), IntDef0("Book_ID_To"), Money("Amount"),
               Int("Voucher_ID_From", NN), Int("Voucher_ID_To", NN), Var("Remarks", 100), Bit("Deleted", "0")},
              {"Transfer_id"}, {Index("CashTransferBetweenBooks_Cust", {"Cust_id"})}));
    // Layout tables.
    t.push_back(Table("CurrentUnitsInfo",
                      {Small("Unit_id"), Small("ActualStatus_ID"), Var("Status_Name_a", 250), Var("Status_Name_e", 250),
                       Var("Status_Hint_1_a", 250), Var("Status_Hint_1_e", 250), Var("Status_Hint_2_a", 250),
                       Var("Status_Hint_2_e", 250), Var("Status_Hint_3_a", 250), Var("Status_Hint_3_e", 250),
                       Int("LastUpdate_Date"), Int("LastUpdate_Time"), Money("Total_Cost"), Money("Credits")},
                      {"Unit_id"}));
    // Keyed on user and unit, so each pair keeps one Gx/Gy position; User_id defaults to 0.
    t.push_back(Table("UserUnitLocation", {IntDef0("User_id"), Small("Unit_id"), SmallDef0("Gx"), SmallDef0("Gy")},
                      {"User_id", "Unit_id"}));
    return t;
}

// Values follow the order of columns; each table's rows below share one column list.
SeedRow Row(const char* table, std::vector<std::string> columns, std::vector<db::SeedValue> values) {
    return SeedRow{table, std::move(columns), std::move(values)};
}

using V = std::int64_t;

std::vector<SeedRow> BuildSeed() {
    std::vector<SeedRow> s;
    // The Lists rows below use their own column list, which puts Can_Edit before Can_Del, matching
    // ListEntry's field order.
    const std::vector<std::string> listNameCols{"List_Id", "Name_a", "Name_e", "Is_system", "Can_Add"};
    struct ListName {
        V id;
        const char* a;
        const char* e;
        V system, canAdd;
    };
    // List 6 is the only list seeded with Can_Add 0.
    for (auto& r : std::vector<ListName>{{3, "ملاحظات الأصناف", "Item notes", 0, 1},
                                         {4, " ملاحظات الطلبات ", "Order notes", 0, 1},
                                         {5, "أنواع بطاقات الإئتمان", "Credit cards types", 0, 1},
                                         {6, "أسماء الشهور ", "Months names", 0, 0}})
        s.push_back(Row("List_Names", listNameCols, {r.id, r.a, r.e, r.system, r.canAdd}));

    const std::vector<std::string> listCols{"List_id", "Item_id", "Name_a", "Name_e", "Can_Edit", "Can_Del"};
    struct ListEntry {
        V list, item;
        const char* a;
        const char* e;
        V canEdit, canDel;
    };
    // There are twenty-five entries: nine for list 3, one for list 4, three for list 5 and twelve
    // for list 6. Only the list 6 entries have Can_Del 0 together with Can_Edit 1. The texts are
    // stored exactly as written, spaces included.
    for (auto& r : std::vector<ListEntry>{{3, 1, "حار", "Spicy", 1, 1},
                                          {3, 2, "بارد", "Cold", 0, 1},
                                          {3, 3, "ساخن", "Hot", 1, 1},
                                          {3, 4, "بدون صلصة", "w/o cetchup", 1, 1},
                                          {3, 5, "بدون ملح", "w/o salt", 1, 1},
                                          {3, 6, "ملح", "Salt", 1, 1},
                                          {3, 7, "سكر زيادة", "Ex. Sugar", 1, 1},
                                          {3, 8, "بدون حليب", "w/o milk", 1, 1},
                                          {3, 9, "بدون سكر", "w/o sugar", 1, 1},
                                          {4, 1, "مستعجل", "Hurry up!", 1, 1},
                                          {5, 1, "ماستر كارد", "Master card", 0, 0},
                                          {5, 2, "فيزا", "Visa card", 0, 0},
                                          {5, 3, "أميركان إكسبريس", "American Express", 0, 0},
                                          {6, 1, "يناير", "January", 1, 0},
                                          {6, 2, "فبراير", "February", 1, 0},
                                          {6, 3, "مارس", "March", 1, 0},
                                          {6, 4, "أبريل", "April", 1, 0},
                                          {6, 5, "مايو", "May", 1, 0},
                                          {6, 6, "يونيو", "June", 1, 0},
                                          {6, 7, "يوليو", "July", 1, 0},
                                          {6, 8, " أغسطس", "August", 1, 0},
                                          {6, 9, "سبتمبر", "Septembre", 1, 0},
                                          {6, 10, "أكتوبر", "Octobr", 1, 0},
                                          {6, 11, " نوفمبر", "Novembre", 1, 0},
                                          {6, 12, "ديسمبر", "Decembre", 1, 0}})
        s.push_back(Row("Lists", listCols, {r.list, r.item, r.a, r.e, r.canEdit, r.canDel}));

    struct Named {
        V id;
        const char* a;
        const char* e;
    };
    const std::vector<std::string> voucherTypeCols{"Voucher_type", "Name_a", "Name_e"};
    // Voucher types 0 to 10, one row each.
    for (auto& r : std::vector<Named>{{0, "سند قبض", "Collecting slip"},
                                      {1, "سند صرف", "Outlay slip"},
                                      {2, "تسوية", "Adjustment"},
                                      {3, "إيداع", "Deposit"},
                                      {4, "سحب", "Draw"},
                                      {5, "سند قبض تأمين ", "Insurance Collecting slip"},
                                      {6, "سند صرف تأمين", "Insurance Outlay slip"},
                                      {7, "إيداع فى صندوق التأمين", "Insurance Deposit"},
                                      {8, "سحب من صندوق التأمين", "Insurance Draw"},
                                      {9, "سحب شيك", "Cheque Draw"},
                                      {10, "سحب كارت إئتمان", "Credit Card Draw"}})
        s.push_back(Row("VoucherTypes", voucherTypeCols, {r.id, r.a, r.e}));

    const std::vector<std::string> payCols{"Pay_method", "Name_a", "Name_e"};
    // Pay methods are listed as 0, 2, 1. The explicit ids, not the listing order, pair each name
    // with its number.
    for (auto& r : std::vector<Named>{{0, "نقدى", "Cash"}, {2, "بطاقة", "Card"}, {1, "شيك", "Check"}})
        s.push_back(Row("PayMethods", payCols, {r.id, r.a, r.e}));

    const std::vector<std::string> catCols{"Item_id", "Name_a", "Name_e"};
    // Six item categories, numbered 1 to 6.
    for (auto& r : std::vector<Named>{{1, "طبق أول", "First dish"},
                                      {2, "طبق رئيسي", "Main dish"},
                                      {3, "مقبلات", "Savory"},
                                      {4, "مشروبات", "Drinks"},
                                      {5, "حلويات", "Sweet"},
                                      {6, "أخرى", "Others"}})
        s.push_back(Row("Items_Cat", catCols, {r.id, r.a, r.e}));
    return s;
}

}  // namespace

const std::vector<db::CatalogTable>& SchemaTables() {
    // Built on the first call. A function-local static is initialized once even when callers run
    // at the same time, and later calls return the same list.
    static const std::vector<db::CatalogTable> tables = BuildTables();
    return tables;
}

const std::vector<db::SeedRow>& SchemaSeedRows() {
    // Uses the same one-time build as SchemaTables.
    static const std::vector<db::SeedRow> rows = BuildSeed();
    return rows;
}

void RegisterSchemaCatalog(db::Catalog& catalog) {
    // Adds every schema table to the given catalog.
    for (auto& t : SchemaTables()) catalog.add(t);
}

std::vector<std::string> SchemaScriptStatements(db::Engine engine) {
    db::Catalog catalog;
    RegisterSchemaCatalog(catalog);
    // Trigger statements are appended after the catalog's statements and seed rows, so the tables
    // they are defined on come first; Box_days triggers precede Bill_days ones.
    std::vector<std::string> out = db::SchemaStatements(catalog, SchemaSeedRows(), engine);
    for (std::string& sql : BoxDaysTriggerStatements(engine)) out.push_back(std::move(sql));
    for (std::string& sql : BillDaysTriggerStatements(engine)) out.push_back(std::move(sql));
    return out;
}

std::vector<std::string> AddMissingSchemaIndexes(db::Connection& c) {
    db::Catalog catalog;
    RegisterSchemaCatalog(catalog);
    std::vector<std::string> failed;
    // Creates only the catalog's indexes that the connection's index names lack. Each failure is
    // recorded as the statement, ": " and the error text, and the remaining statements still run.
    for (const std::string& sql : db::MissingIndexesSql(catalog, db::IndexNames(c), c.engine())) {
        try {
            c.execute(sql);
        } catch (const db::DbError& e) {
            failed.push_back(sql + ": " + e.what());
        }
    }
    return failed;
}

std::vector<std::string> WidenNarrowTextColumns(db::Connection& c) {
    std::vector<std::string> failed;
    // SQLite never holds a text to its declared width: only the catalog's width counts there.
    if (c.engine() != db::Engine::Postgres) return failed;
    db::Catalog catalog;
    RegisterSchemaCatalog(catalog);
    db::Recordset narrow;
    try {
        // Only columns of the current schema that have a character length are read.
        narrow = c.query(
            "SELECT table_name, column_name, character_maximum_length FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND character_maximum_length IS NOT NULL");
    } catch (const db::DbError& e) {
        failed.push_back(std::string("columns: ") + e.what());
        // When the column list cannot be read, the single failure "columns: " plus the error is
        // returned and nothing is altered.
        return failed;
    }
    for (const db::Row& row : narrow.rows) {
        const db::CatalogTable* t = catalog.table(row[0].toString());
        const db::CatalogColumn* col = t ? t->column(row[1].toString()) : nullptr;
        // Skips columns the catalog does not know, columns that are not Varchar, and columns
        // already at least as wide, so a column is widened and never narrowed. For example, a
        // Customers.Name_a of 50 in the database, declared 100 here, gets ALTER TABLE Customers
        // ALTER COLUMN Name_a TYPE followed by the catalog's type.
        if (!col || col->type != db::ColumnType::Varchar || row[2].toInt() >= col->size) continue;
        const std::string sql =
            "ALTER TABLE " + t->name + " ALTER COLUMN " + col->name + " TYPE " + db::ColumnTypeSql(*col, c.engine());
        try {
            c.execute(sql);
        } catch (const db::DbError& e) {
            failed.push_back(sql + ": " + e.what());
        }
    }
    // Empty when every needed change succeeded.
    return failed;
}
