/*
 * The customers report form hides Print and Clear, leaving Close, and prints as it opens, closing
 * itself after a successful print.
 */
#include "accounts/Rep_Customers.h"

TRepCustomers::TRepCustomers()
    : TRepCriteria("RepCustomers", "Rep_Customers", {"Customers Report", "Customers Report"}, "RepCustList", 10) {
    for (web::SpeedButton* b : {btnOK, btnClearAll}) b->SetVisible(false);
}

void TRepCustomers::OpeningStep() {
    if (PrintReport()) Close();
}

void ShowRepCustomers() { ShowRepForm<TRepCustomers>("Rep_Customers", "RepCustomers"); }
