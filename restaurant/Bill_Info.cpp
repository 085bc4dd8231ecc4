#include "restaurant/Bill_Info.h"

#include "platform/db/Dialect.h"
#include "platform/db/PostScope.h"

void TBill::GetBillInfo(const TTableDb& Db, int vBillID) {
    if (vBillID < 1) {
        ClearBill();
        return;
    }
    db::Recordset rs = Db.Query(
        "Select Bill.*, Customers.Name_a as Customer_Name_A, Customers.Name_E as Customer_Name_E "
        "From (Bill Left Outer join Customers On (Bill.Cust_id = Customers.Cust_id)) "
        "Where Bill.Bill_id=" + std::to_string(vBillID) + " ;");
    ClearBill();
    Bill_id = vBillID;
    Bill_date = ColumnInt(rs, 0, "Bill_date", 0);
    Bill_time = ColumnInt(rs, 0, "Bill_time", 0);
    Table_id = ColumnInt(rs, 0, "Table_id", -1);
    Customer_ID = ColumnInt(rs, 0, "Cust_ID", -1);
    Customer_Name_A = ColumnText(rs, 0, "Customer_Name_A");
    Customer_Name_E = ColumnText(rs, 0, "Customer_Name_E");
    Ship_addr = ColumnText(rs, 0, "Ship_addr");
    Rent_id = ColumnInt(rs, 0, "Rent_id", 0);
    Total_Cost = ColumnValue(rs, 0, "Total_Cost").toMoney();
    Credits = ColumnValue(rs, 0, "Credits").toMoney();
    Dues = ColumnValue(rs, 0, "Dues").toMoney();
    Voucher_id = ColumnInt(rs, 0, "Voucher_id", -1);
    Deleted = ColumnValue(rs, 0, "Deleted").toBool();
    Paid = ColumnValue(rs, 0, "Paid").toBool();
    IsClosed = ColumnValue(rs, 0, "IsClosed").toBool();
    Notes_id = ColumnInt(rs, 0, "Notes_id", 0);
    User_id = ColumnInt(rs, 0, "User_id", 0);
}

void TBill::RecalcBillCosts(const TTableDb& Db) {
    Credits = db::Money();
    Dues = db::Money();
    if (Bill_id <= 0) {
        MirrorCashToDB(Db);
        return;
    }
    // Read and written back under the numbering lock, which every voucher and line save
    // holds: read outside it, a save another session committed between the read and the
    // write would be overwritten with the older sums.
    const std::string id = std::to_string(Bill_id);
    auto recalc = [&] {
        db::Recordset bill = Db.Query("Select Total_cost From Bill Where Bill_ID=" + id);
        if (!bill.rows.empty()) Total_Cost = ColumnValue(bill, 0, "Total_cost").toMoney();
        db::Recordset rs = Db.Query(
            "Select Sum(Credits-Debits) As TotalBillCredits From Vouchers Where (Deleted = 0) and (Bill_id=" + id +
            ") ;");
        Credits = ColumnValue(rs, 0, "TotalBillCredits").toMoney();
        Dues = Total_Cost - Credits;
        MirrorCashToDB(Db);
    };
    if (db::Connection* c = Db.Conn ? Db.Conn->Connection() : nullptr)
        db::PostScope::run(*c, recalc);
    else
        recalc();
}

void TBill::MirrorCashToDB(const TTableDb& Db) const {
    Db.Run("Update Bill set Credits = " + db::moneyLiteral(Credits) + " , Dues = " + db::moneyLiteral(Dues) +
           " Where Bill_ID=" + std::to_string(Bill_id));
}
