#pragma once
// The bills and orders reports and their added-tax versions: one form over a table of
// differences (statement, date column, template, criteria shown). The bills report filters
// by cash customer, bill number, dates, customer and table; the orders report by order
// number, dates, customer and phone; the tax reports by dates only.
#include "accounts/Rep_Criteria.h"

struct TRepListKind {
    const char* ScreenKey;
    const char* FormName;
    web::BiText Caption;
    const char* Template;
    bool Orders;       // orders (else bills)
    bool AllCriteria;  // number, customer and the rest (else dates only)
    bool Tax;          // the added tax columns
};

class TRepList : public TRepCriteria {
public:
    explicit TRepList(const TRepListKind& Kind);

    const TRepListKind& Kind;
    // Bills report: cash customers only, bill number, table. Orders report: order number, phone.
    web::CheckBox* chCashCustomer = nullptr;
    web::Edit *BillID = nullptr, *TableID = nullptr, *OrderID = nullptr, *CustPhone = nullptr;

    std::string ReportSql() const override;
    void ClearReportCriteria() override;
};

class TRepBills final : public TRepList {
public:
    TRepBills();
};
class TRepOrders final : public TRepList {
public:
    TRepOrders();
};
class TRepTax final : public TRepList {
public:
    TRepTax();
};
class TRepOrdersTax final : public TRepList {
public:
    TRepOrdersTax();
};

void ShowRepBills();
void ShowRepOrders();
void ShowRepTax();
void ShowRepOrdersTax();
