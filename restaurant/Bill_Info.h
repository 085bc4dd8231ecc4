#pragma once
// TBill: the in-memory snapshot of one bill (number, date, time, table, customer, the three
// money figures and the flags), and the one place that turns the vouchers booked against a
// bill into its Credits and Dues and writes them back to table Bill.
#include <string>

#include "platform/db/Money.h"
#include "restaurant/Table_Db.h"

class TBill {
public:
    int Bill_id = -1;  // below 1: no bill
    int Bill_date = 0;
    int Bill_time = 0;
    int Table_id = -1;  // 0 for a walk-in bill
    int Customer_ID = -1;
    std::string Customer_Name_A;
    std::string Customer_Name_E;
    std::string Ship_addr;
    int Rent_id = 0;
    db::Money Total_Cost;
    db::Money Credits;
    db::Money Dues;  // Total_Cost - Credits; negative when overpaid
    int Voucher_id = -1;
    bool Deleted = false;
    bool Paid = false;
    bool IsClosed = false;
    int Notes_id = 0;
    int User_id = 0;

    void ClearBill() { *this = TBill(); }
    void Clone(const TBill& vBill) { *this = vBill; }
    bool ConflictWithOldRents() const { return false; }

    // Loads bill vBillID (with its customer's names); below 1 the snapshot is cleared and
    // nothing is read. A number without a row keeps the number and takes every default.
    void GetBillInfo(const TTableDb& Db, int vBillID);
    // Credits := the non-deleted vouchers' credits less debits booked against the bill,
    // Dues := Total_Cost - Credits; both are then written to the bill row.
    void RecalcBillCosts(const TTableDb& Db);
    void MirrorCashToDB(const TTableDb& Db) const;
};
