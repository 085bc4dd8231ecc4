/*
 * Builds the pieces the day sheets share: a top tool bar whose buttons are laid out one after
 * another, the read-only grid over a dataset, and the day header in both languages.
 */
#include "accounts/Day_Sheet.h"

#include "complib/T11_DateNames.h"
#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

TSheetToolBar::TSheetToolBar(web::Form& Form) : Bar(new web::Panel(&Form, "ToolBar")) {
    Bar->SetAlign(web::Align::Top);
    Bar->SetHeight(38);
}

// Buttons start at 4 with 2 between them: three buttons of width 130 sit at 4, 136 and 268.
web::SpeedButton* TSheetToolBar::Add(const char* Name, web::BiText Caption, int Width) {
    auto* b = new web::SpeedButton(Bar, Name);
    b->SetCaption(std::move(Caption));
    b->SetBounds(left_, 4, Width, 30);
    left_ += Width + 2;
    return b;
}

web::BiText DayHeader(int Date, const char* Lead) {
    return web::BiText(Lead + DateIntToLongText(Date, false), Lead + DateIntToLongText(Date, true));
}

web::DBGrid* NewSheetGrid(web::Form& Form, db::DataSet& DataSet, std::initializer_list<TSheetColumn> Columns) {
    auto* g = new web::DBGrid(&Form, "G");
    g->SetAlign(web::Align::Client);
    g->SetReadOnly(true);
    g->SetDataSet(&DataSet);
    for (const TSheetColumn& c : Columns) g->AddColumn(c.Field, c.Title, c.Width);
    return g;
}

// A name with no matching field is skipped.
void ShowMoneyFields(db::DataSet& DataSet, std::initializer_list<const char*> Fields) {
    for (const char* name : Fields)
        if (db::Field* f = DataSet.findField(name)) f->setDisplayFormat("#,##0.00");
}
