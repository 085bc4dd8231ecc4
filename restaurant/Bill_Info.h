#pragma once
// TBill: the in-memory snapshot of one bill (number, date, time, table, customer, the three
// money figures and the flags), and the one place that turns the vouchers booked against a
// bill into its Credits and Dues and writes them back to table Bill when they changed.
#include <string>

#include "platform/db/Money.h"
#include "restaurant/Table_Db.h"

// A bill's row with its customer's names, for a condition on Bill.Bill_id to follow.
inline constexpr const char* kBillWithCustomerNames =
    "Select Bill.*, Customers.Name_a as Customer_Name_A, Customers.Name_E as Customer_Name_E "
    "From (Bill Left Outer join Customers On (Bill.Cust_id = Customers.Cust_id)) Where Bill.Bill_id";

// What the bill row stores and what its vouchers add up to, as read together.
struct TBillSums {
    bool BillFound = false;
    db::Variant StoredTotal, StoredCredits, StoredDues;
    db::Money VoucherCredits;  // the non-deleted vouchers' credits less debits
};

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
    // The same from a row of "Bill.*" with the customer's names (Customer_Name_A/E); a
    // missing row (Row out of range) keeps the number and takes every default.
    void ReadBillRow(const db::Recordset& Rs, std::size_t Row, int vBillID);
    // Credits := the non-deleted vouchers' credits less debits booked against the bill,
    // Dues := Total_Cost - Credits. The bill row is written only when it stores other
    // figures; no bill (a number below 1) reads and writes nothing.
    void RecalcBillCosts(const TTableDb& Db);
    // The same from sums already read (the floor plan reads them for the whole room).
    void SettleBillCosts(const TTableDb& Db, const TBillSums& Read);
    // The stored figures and the vouchers' sum of bill BillId, in one statement.
    static TBillSums ReadBillSums(const TTableDb& Db, int BillId);
    void MirrorCashToDB(const TTableDb& Db) const;
};
