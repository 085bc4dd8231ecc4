#pragma once
// Rules the setup forms (customers, tables, table types) share: the right check of a dataset
// event, and the pair of names where either one stands for both.
#include <string>

#include "platform/web/Control.h"

namespace db {
class DataSet;
}
namespace web {
class DBGrid;
class Panel;
class SpeedButton;
}  // namespace web

// Aborts with the permission message when the session's user lacks Action on ScreenKey.
void RequireRight(const std::string& ScreenKey, const std::string& Action);

// Trims Name_a and Name_e of the current record; an empty one takes the other's text; both
// empty aborts the post with Message.
void ApplyNamePair(db::DataSet& DataSet, const std::string& Message);

// The creation step of the setup forms: the form closes at once when nobody is logged in,
// otherwise the common preparation runs. True when the form stays.
bool PrepareSetupForm(web::Form& Form);

// Loads the report template Name, binds DataSet as "db", prepares it and sends it to the
// browser. Nothing when the dataset is closed or the template cannot be loaded.
void PrintSetupList(const std::string& Name, db::DataSet& DataSet);

// True in an Arabic session.
bool ArabicSession();

// A row of speed buttons placed one after another on a panel aligned to Where.
class TSetupButtonBar {
public:
    TSetupButtonBar(web::Control* Parent, web::Align Where);
    web::SpeedButton* Add(const char* Name, web::BiText Caption, int Width = 84);
    web::Panel* Panel;

private:
    int left_ = 4;
};

// A read-only grid over DataSet, aligned to Where (Width for a side grid).
web::DBGrid* SetupGrid(web::Control* Parent, db::DataSet& DataSet, web::Align Where, int Width = 0);

// Opens a list form's dataset on SQL (updatable); a failure is shown on the form. The
// form's record buttons follow.
void OpenSetupList(web::Form& Form, db::DataSet& DataSet, const std::string& SQL);
