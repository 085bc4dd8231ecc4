#pragma once
// The statements of the orders list: the listed orders with their customer and user, and the
// sum of their totals, narrowed by the filters. Typed filter texts reach the statement only
// as quoted patterns.
#include <string>

#include "platform/db/Connection.h"

struct TOrdersFilter {
    std::string OrderId;       // prefix of the order number
    int OrderDate = 0;         // yyyymmdd, 0 for any day
    std::string CustomerName;  // contained in the name of the session's language ("*" is any text)
    std::string Phone;         // prefix of the customer's phone
    int PaidChoice = 0;        // 0 all, 1 with dues, 2 without dues
    bool Arabic = false;
};

// "Where (1=1)" and one " And (...)" per filter that applies.
std::string OrdersListWhere(db::Engine Engine, const TOrdersFilter& Filter);
// The list's statement, in order number order.
std::string OrdersListSql(db::Engine Engine, const TOrdersFilter& Filter);
