/*
 * Builds the item picker's SQL text: a category condition, optionally joined with a name-prefix
 * condition on Name_a or Name_e, and the full Items select with an optional order.
 */
#include "restaurant/Select_Item_Sql.h"

#include "core/Common_Sql.h"
#include "platform/db/Dialect.h"

std::string ItemCategoryCondition(int CategoryId) {
    std::string where;
    if (CategoryId > 0) AddCondition("Cat_id=" + std::to_string(CategoryId), where, true);
    return where;
}

std::string ItemNameCondition(int CategoryId, const std::string& Typed, bool Arabic) {
    std::string where = ItemCategoryCondition(CategoryId);
    // Text of only spaces or tabs adds no name condition, so a cleared box lists the whole
    // category.
    if (Typed.find_first_not_of(" \t") == std::string::npos) return where;
    AddCondition(std::string(Arabic ? "Name_a" : "Name_e") + " Like " + db::likeText(Typed + "*"), where, true);
    return where;
}

std::string ItemsSql(const std::string& Where, int CategoryId, const std::string& Order) {
    std::string sql = "Select * From Items";
    std::string where = Where.empty() ? ItemCategoryCondition(CategoryId) : Where;
    if (!where.empty()) sql += " Where " + where;
    if (!Order.empty()) sql += " Order by " + Order;
    return sql;
}
