#pragma once
// The customers report: every customer in number order, printed as the form opens; the form
// then closes itself (it stays open, empty, only when printing failed).
#include "accounts/Rep_Criteria.h"

class TRepCustomers final : public TRepCriteria {
public:
    TRepCustomers();
    std::string ReportSql() const override { return "Select * From Customers Order By Cust_id"; }

protected:
    void OpeningStep() override;
};

void ShowRepCustomers();
