#pragma once
// Rules the setup forms (customers, tables, table types) share: the right check of a dataset
// event, and the pair of names where either one stands for both.
#include <string>

namespace db {
class DataSet;
}

// Aborts with the permission message when the session's user lacks Action on ScreenKey.
void RequireRight(const std::string& ScreenKey, const std::string& Action);

// Trims Name_a and Name_e of the current record; an empty one takes the other's text; both
// empty aborts the post with Message.
void ApplyNamePair(db::DataSet& DataSet, const std::string& Message);

namespace web {
class Form;
}

// The creation step of the setup forms: the form closes at once when nobody is logged in,
// otherwise the common preparation runs. True when the form stays.
bool PrepareSetupForm(web::Form& Form);

// Loads the report template Name, binds DataSet as "db", prepares it and sends it to the
// browser. Nothing when the dataset is closed or the template cannot be loaded.
void PrintSetupList(const std::string& Name, db::DataSet& DataSet);
