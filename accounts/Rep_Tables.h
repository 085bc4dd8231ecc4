#pragma once
// The tables report: the free, the busy or all tables with their type names.
#include "accounts/Rep_Criteria.h"

class TRepTables final : public TRepCriteria {
public:
    TRepTables();
    // "Available Tables", "Busy Tables", "All Tables" (items 0, 1, 2).
    web::RadioGroup* Choice;
    std::string ReportSql() const override;

protected:
    void OpeningStep() override { Choice->SetItemIndex(0); }
};

void ShowRepTables();
