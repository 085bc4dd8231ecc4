/*
 * Builds the tables report form around one three-way radio choice. Its item index picks which
 * Units rows, joined to their type names, the report query selects; every choice is ordered by
 * unit id.
 */
#include "accounts/Rep_Tables.h"

TRepTables::TRepTables()
    : TRepCriteria("RepTables", "Rep_Tables", {"Tables List Report", "تقرير الطاولات"}, "RepTablesList", 110) {
    Choice = new web::RadioGroup(Criteria, "R");
    Choice->SetBounds(8, 8, 300, 96);
    Choice->SetItems(
        {{"Available Tables", "الطاولات المتاحة"}, {"Busy Tables", "الطاولات المشغولة"}, {"All Tables", "الكل"}});
    // The radio group is the only criterion and OpeningStep resets it to item 0, so the clear-all
    // button is hidden.
    btnClearAll->SetVisible(false);
}

std::string TRepTables::ReportSql() const {
    std::string sql =
        "Select U.*, UT.name_a As UTNameA, UT.name_e As UTNameE From Units U Left Join UnitTypes UT ON "
        "(U.Unit_Type=UT.Unit_Type)";
    // Free tables are status 0, busy ones 2; tables being prepared (1) are only in "All Tables".
    if (Choice->ItemIndex() == 0) return sql + " Where U.Status_id = 0 Order By U.Unit_id";
    if (Choice->ItemIndex() == 1) return sql + " Where U.Status_id = 2 Order By U.Unit_id";
    // Any other index, including no selection, falls through to all tables.
    return sql + " Order By U.Unit_id";
}

void ShowRepTables() { ShowRepForm<TRepTables>("Rep_Tables", "RepTables"); }
