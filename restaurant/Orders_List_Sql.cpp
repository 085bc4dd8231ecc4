/*
 * Builds the orders-list statement from a filter. Each filter with text or a value adds one
 * condition to "(1=1)", so every condition can be appended the same way. The engine picks the form
 * of the LIKE test and of the text cast. Star patterns are handed to likeCondition, which builds
 * the test for the engine.
 */
#include "restaurant/Orders_List_Sql.h"

#include "core/Common_Sql.h"
#include "platform/db/Dialect.h"

namespace {

// The left joins keep orders that have no customer or user; their customer columns come back null.
const char* const kFrom =
    " FROM ( Orders O LEFT JOIN Customers C ON O.Cust_id = C.Cust_id  ) LEFT JOIN secUsers ON O.User_id = "
    "secUsers.User_id ";

// Only spaces and tabs count as blank, so "  " adds no condition.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::string OrdersListWhere(db::Engine Engine, const TOrdersFilter& f) {
    std::string where = "(1=1)";
    if (!Blank(f.OrderId))
        AddCondition(db::likeCondition(Engine, db::castText(Engine, "O.Order_id", 11), f.OrderId + "*"), where);
    if (f.OrderDate > 0) AddCondition("O.Order_date=" + std::to_string(f.OrderDate), where);
    if (!Blank(f.CustomerName))
        AddCondition(db::likeCondition(Engine, f.Arabic ? "C.Name_a" : "C.Name_e", "*" + f.CustomerName + "*"), where);
    if (!Blank(f.Phone)) AddCondition(db::likeCondition(Engine, "C.Phone", f.Phone + "*"), where);
    // Any other PaidChoice, including 0, adds no dues condition.
    if (f.PaidChoice == 1) AddCondition("O.Dues <> 0", where);
    else if (f.PaidChoice == 2) AddCondition("O.Dues = 0", where);
    return "Where " + where + " ";
}

std::string OrdersListSql(db::Engine Engine, const TOrdersFilter& Filter) {
    return std::string(
               "SELECT O.Order_id, O.Cust_id, O.Order_date, O.Order_time, O.Total_Cost, O.Credits, O.Dues, "
               "O.Paid, O.Delivered, C.Name_a As CustomerNameA, C.Name_e As CustomerNameE, C.Phone, "
               "C.Ship_addr, SecUsers.User_Name") +
           kFrom + OrdersListWhere(Engine, Filter) + " ORDER BY O.Order_id";
}
