#include "restaurant/Bill_Info.h"

#include "platform/db/Dialect.h"
#include "platform/db/PostScope.h"

namespace {

// A stored amount that is missing or differs from the computed one must be written.
bool Differs(const db::Variant& stored, db::Money computed) { return stored.isNull() || stored.toMoney() != computed; }

}  // namespace

void TBill::GetBillInfo(const TTableDb& Db, int vBillID) {
    if (vBillID < 1) {
        ClearBill();
        return;
    }
    db::Recordset rs = Db.Query(std::string(kBillWithCustomerNames) + " = ?", {db::Variant(vBillID)});
    ReadBillRow(rs, 0, vBillID);
}

void TBill::ReadBillRow(const db::Recordset& rs, std::size_t Row, int vBillID) {
    ClearBill();
    if (vBillID < 1) return;
    Bill_id = vBillID;
    Bill_date = ColumnInt(rs, Row, "Bill_date", 0);
    Bill_time = ColumnInt(rs, Row, "Bill_time", 0);
    Table_id = ColumnInt(rs, Row, "Table_id", -1);
    Customer_ID = ColumnInt(rs, Row, "Cust_ID", -1);
    Customer_Name_A = ColumnText(rs, Row, "Customer_Name_A");
    Customer_Name_E = ColumnText(rs, Row, "Customer_Name_E");
    Ship_addr = ColumnText(rs, Row, "Ship_addr");
    Rent_id = ColumnInt(rs, Row, "Rent_id", 0);
    Total_Cost = ColumnValue(rs, Row, "Total_Cost").toMoney();
    Credits = ColumnValue(rs, Row, "Credits").toMoney();
    Dues = ColumnValue(rs, Row, "Dues").toMoney();
    Voucher_id = ColumnInt(rs, Row, "Voucher_id", -1);
    Deleted = ColumnValue(rs, Row, "Deleted").toBool();
    Paid = ColumnValue(rs, Row, "Paid").toBool();
    IsClosed = ColumnValue(rs, Row, "IsClosed").toBool();
    Notes_id = ColumnInt(rs, Row, "Notes_id", 0);
    User_id = ColumnInt(rs, Row, "User_id", 0);
}

TBillSums TBill::ReadBillSums(const TTableDb& Db, int BillId) {
    db::Recordset rs = Db.Query(
        "Select Bill.Bill_id, Bill.Total_cost, Bill.Credits, Bill.Dues, V.TotalBillCredits From "
        "(Select Sum(Credits-Debits) As TotalBillCredits From Vouchers Where (Deleted = 0) and (Bill_id=?)) V "
        "Left Outer join Bill On (Bill.Bill_id=?)",
        {db::Variant(BillId), db::Variant(BillId)});
    TBillSums sums;
    sums.BillFound = !ColumnValue(rs, 0, "Bill_id").isNull();
    sums.StoredTotal = ColumnValue(rs, 0, "Total_cost");
    sums.StoredCredits = ColumnValue(rs, 0, "Credits");
    sums.StoredDues = ColumnValue(rs, 0, "Dues");
    sums.VoucherCredits = ColumnValue(rs, 0, "TotalBillCredits").toMoney();
    return sums;
}

void TBill::RecalcBillCosts(const TTableDb& Db) {
    if (Bill_id <= 0) {
        Credits = db::Money();
        Dues = db::Money();
        return;
    }
    SettleBillCosts(Db, ReadBillSums(Db, Bill_id));
}

void TBill::SettleBillCosts(const TTableDb& Db, const TBillSums& Read) {
    Credits = db::Money();
    Dues = db::Money();
    if (Bill_id <= 0) return;
    if (Read.BillFound) Total_Cost = Read.StoredTotal.toMoney();
    Credits = Read.VoucherCredits;
    Dues = Total_Cost - Credits;
    // A bill without a row has nothing to write; one whose stored figures agree neither.
    if (!Read.BillFound || (!Differs(Read.StoredCredits, Credits) && !Differs(Read.StoredDues, Dues))) return;
    // Read again and written back with the bill's row locked, as every save that changes the
    // bill's lines, totals or payments locks it (or writes it) before it reads what it writes
    // back: written from the sums read outside it, a save another session committed meanwhile
    // would be overwritten with the older sums.
    db::Connection* c = Db.Conn ? Db.Conn->Connection() : nullptr;
    auto recalc = [&] {
        if (c) db::PostScope::lockRow(*c, "Bill", "Bill_id", Bill_id);
        TBillSums now = ReadBillSums(Db, Bill_id);
        if (now.BillFound) Total_Cost = now.StoredTotal.toMoney();
        Credits = now.VoucherCredits;
        Dues = Total_Cost - Credits;
        if (now.BillFound && (Differs(now.StoredCredits, Credits) || Differs(now.StoredDues, Dues))) MirrorCashToDB(Db);
    };
    if (c) db::PostScope::whole(*c, recalc);
    else recalc();
}

void TBill::MirrorCashToDB(const TTableDb& Db) const {
    Db.Run("Update Bill set Credits = " + db::moneyLiteral(Credits) + " , Dues = " + db::moneyLiteral(Dues) +
           " Where Bill_ID=" + std::to_string(Bill_id));
}
