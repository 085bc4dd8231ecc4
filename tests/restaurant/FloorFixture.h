/*
 * Adds a floor-plan layer over the schema fixture. It pins the test clock for each test and clears
 * it afterwards. It hands out TTableDb views for a given user, either on the fixture's session or
 * on a second connection that is opened once and then reused. It inserts unit types, units, bills
 * and vouchers with bound values, except for the money amounts, which are spliced into the SQL
 * text. The remaining helpers read single values back and build fresh tile states.
 */
#pragma once
// A database with the system's schema and a few tables, types, bills and vouchers, reached
// as the floor plan reaches it (one TTableDb per session of a user).
#include <memory>
#include <string>

#include "platform/os/Clock.h"
#include "restaurant/Table_State.h"
#include "tests/core/SchemaFixture.h"

namespace floortest {

class FloorDbTest : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped()) return;
        SetClock(20260314, 1000);
    }
    void TearDown() override { os::ClearTestClock(); }

    // The date is read as yyyymmdd and the time as hhmm, so a time of 1000 gives hour 10 and
    // minute 0. The last two clock fields are always 0.
    static void SetClock(int date, int time) {
        os::SetTestClock({date / 10000, date / 100 % 100, date % 100, time / 100, time % 100, 0, 0});
    }
    TTableDb Db(int user = 7) { return TTableDb{&Session(), user, {}, {}}; }
    // A second session on the same database.
    TTableDb OtherDb(int user = 7) {
        // The second connection is created on the first call and adopts a fresh handle from
        // open(). Later calls reuse it for as long as the fixture lives.
        if (!other_) {
            other_ = std::make_unique<Tx11AdoConnection>();
            other_->Adopt(open());
        }
        return TTableDb{other_.get(), user, {}, {}};
    }

    void AddType(int type, const std::string& nameA, const std::string& nameE, int seats, int image) {
        conn->execute("INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (?, ?, ?, ?, ?)",
                      {type, nameA, nameE, seats, image});
    }
    void AddUnit(const std::string& id, int type, int status, int bill = 0, int gx = 0, int gy = 0) {
        conn->execute("INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES (?, ?, ?, ?, ?, ?)",
                      {id, type, status, bill, gx, gy});
    }
    // The total is spliced into the statement text rather than bound, so callers must pass a
    // numeric literal such as "12". The bill's date and time are fixed, and Deleted is always
    // stored as 0.
    void AddBill(int id, int table, const std::string& total, int closed = 0, int paid = 0, int cust = 0) {
        conn->execute(
            "INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, IsClosed, Paid, Deleted) "
            "VALUES (?, 20260314, 930, ?, ?, " +
                total + ", ?, ?, 0)",
            {id, table, cust, closed, paid});
    }
    // Credits and debits are spliced into the text like the bill total, so each must be a numeric
    // literal.
    void AddVoucher(int type, int id, int bill, const std::string& credits, const std::string& debits,
                    int deleted = 0) {
        conn->execute(
            "INSERT INTO Vouchers (Voucher_type, Voucher_id, Bill_id, Credits, Debits, Deleted) VALUES (?, ?, ?, " +
                credits + ", " + debits + ", ?)",
            {type, id, bill, deleted});
    }
    db::Variant Value(const std::string& sql) { return conn->queryValue(sql); }
    int Int(const std::string& sql) { return Value(sql).toInt(); }
    db::Money Amount(const std::string& sql) { return Value(sql).toMoney(); }
    static db::Money M(const char* text) { return db::Money::fromText(text); }

    // A tile of the given table number, as the plan creates it.
    static TTileState Tile(int unitId) {
        TTileState t;
        t.TileUnitId = unitId;
        ResetTile(t);
        return t;
    }

private:
    std::unique_ptr<Tx11AdoConnection> other_;
};

}  // namespace floortest
