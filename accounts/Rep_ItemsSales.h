#pragma once
// The sales of one menu item over a period: its lines on bills and on orders, with date,
// price and quantity.
#include "accounts/Rep_Criteria.h"
#include "complib/T60_Classes.h"

class TRepItemsSales final : public TRepCriteria {
public:
    TRepItemsSales();
    web::ComboBox* ItemsList;
    Tx60MsgHolder Fx;

    // Refuses (MsgAndAbort) when no item is chosen.
    std::string ReportSql() const override;
    void ClearReportCriteria() override;

protected:
    void OpeningStep() override;
};

void ShowRepItemsSales();
