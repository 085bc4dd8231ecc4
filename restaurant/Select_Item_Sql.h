#pragma once
// The statements of the item picker: the menu filtered by category and by the beginning of
// the name in the session's language, in an optional order.
#include <string>

// "(Cat_id=4)" for a category above 0, else empty.
std::string ItemCategoryCondition(int CategoryId);
// The category condition and "Name_x Like 'typed%'" (typed text quoted); only the category
// condition when the text is blank.
std::string ItemNameCondition(int CategoryId, const std::string& Typed, bool Arabic);
// "Select * From Items" + " Where " + Where (the category condition when Where is empty) +
// " Order by " + Order.
std::string ItemsSql(const std::string& Where, int CategoryId, const std::string& Order);
