#pragma once
// What the day sheets (the cash book and the transfers list) share: a tool bar of buttons,
// the read-only grid of the day's rows, and the calendar that picks another day.
#include <functional>
#include <initializer_list>

#include "platform/web/BiText.h"

namespace db {
class DataSet;
}
namespace web {
class Control;
class DBGrid;
class Form;
class Panel;
class SpeedButton;
}  // namespace web

// A bar across the top of the form; its buttons follow each other from the reading edge.
class TSheetToolBar {
public:
    explicit TSheetToolBar(web::Form& Form);
    web::SpeedButton* Add(const char* Name, web::BiText Caption, int Width = 80);
    web::Panel* Bar;

private:
    int left_ = 4;
};

struct TSheetColumn {
    const char* Field;
    web::BiText Title;
    int Width;
};
// The read-only grid over DataSet filling the rest of the form.
web::DBGrid* NewSheetGrid(web::Form& Form, db::DataSet& DataSet, std::initializer_list<TSheetColumn> Columns);

// The day's header: Lead and the long date, in each language.
web::BiText DayHeader(int Date, const char* Lead);

// Shows the named money fields of a freshly opened dataset as "1,234.50".
void ShowMoneyFields(db::DataSet& DataSet, std::initializer_list<const char*> Fields);
