/*
 * Builds a fixture on the schema test base. SetUp, after the base and unless the test is skipped,
 * points library paths at a temporary folder, pins the test clock, and starts a logged-in harness
 * session as user 7, "cashier", whose connection comes from the base's open(). Helpers insert
 * customers, bills, orders and vouchers through the fixture's own conn and read single values
 * back, while M() and SessionDb() reach the session's module and its connection. TearDown releases
 * the harness before it clears the clock and the library paths. LedgerFormTest gives the session a
 * cache folder, copies the report templates, and lists the PDFs printed into that cache.
 */
#pragma once
// A database with the system's schema reached through a started harness session whose module
// holds the connection (as a logged-in browser session has it), for the accounts tests.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "accounts/Voucher_Collect.h"
#include "complib/T11_Globals.h"
#include "core/MainModule.h"
#include "platform/os/Clock.h"
#include "platform/web/Harness.h"
#include "tests/core/SchemaFixture.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/TempDir.h"

namespace accountstest {

// Parses a decimal text into Money, for example Mo("7.25").
inline db::Money Mo(const char* text) { return db::Money::fromText(text); }

class LedgerDbTest : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        // A skipped test leaves h empty; TearDown's h.reset() then does nothing.
        if (IsSkipped()) return;
        InitLibraryPaths(dir.str());
        os::SetTestClock({2026, 3, 14, 10, 0, 0, 0});
        // Options() is a virtual call made from SetUp, not from the constructor, so an override
        // such as LedgerFormTest's is the one used.
        h = std::make_unique<web::Harness>(testsupport::LoggedInStart(
            Options(), [this] { return open(); }, {.Id = 7, .Name = "cashier"}, dir.str()));
        h->Start();
    }
    void TearDown() override {
        // The session is released first, so it shuts down while the test clock and library paths
        // are still in place.
        h.reset();
        os::ClearTestClock();
        InitLibraryPaths();
    }
    virtual web::HarnessOptions Options() { return {}; }
    // Dereferences h, so it is valid only after SetUp has started a session that was not skipped.
    TUniMainModule& M() { return *h->GetSession().State<TUniMainModule>(); }
    db::Connection& SessionDb() { return *M().Conn.Connection(); }

    // Name_a is the English name plus an Arabic suffix; for example, "Sami" is stored as "Sami ع".
    void AddCustomer(int id, const std::string& nameE) {
        conn->execute("INSERT INTO Customers (Cust_id, Name_a, Name_e, Debits, Credits) VALUES (?, ?, ?, 0, 0)",
                      {id, nameE + " ع", nameE});
    }
    // The total is spliced into the SQL as a literal, so it must be numeric text. Credits are 0
    // and Dues equal the total, so the bill is stored as open and unpaid.
    void AddBill(int id, int table, const std::string& total, int cust = 0) {
        conn->execute(
            "INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Table_id, Cust_id, Total_cost, Credits, Dues, IsClosed, "
            "Paid, Deleted) VALUES (?, 20260314, 930, ?, ?, " +
                total + ", 0, " + total + ", 0, 0, 0)",
            {id, table, cust});
    }
    // Busy table 3 holding bill 1 of customer 5 ("Sami") for the given total, with the voucher
    // forms registered: what a cashier finds when the bill form's "Payment" opens a voucher.
    void AddBusyTableWithBill(const std::string& total) {
        RegisterVoucherForms();
        AddCustomer(5, "Sami");
        conn->execute(
            "INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'ص', 'Hall', 4, 1)");
        conn->execute("INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES ('3', 1, 2, 1, 0, 0)");
        AddBill(1, 3, total, 5);
    }
    void AddOrder(int id, const std::string& total, int cust = 0) {
        conn->execute(
            "INSERT INTO Orders (Order_id, Order_date, Cust_id, Total_cost, Credits, Dues, Deleted) VALUES (?, "
            "20260314, ?, " +
                total + ", 0, " + total + ", 0)",
            {id, cust});
    }
    // Aggregate order matters: type, id, date, user, payMethod, then credits and debits as numeric
    // texts spliced into the SQL. The remaining fields default to 0.
    struct V {
        int type, id, date, user, payMethod;
        const char* credits;
        const char* debits;
        int deleted = 0;
        int cust = 0, bill = 0, order = 0, transfer = 0;
    };
    void AddVoucher(const V& v) {
        conn->execute(
            "INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, User_id, Pay_method, "
            "Credits, Debits, Deleted, Cust_id, Bill_id, Order_id, Is_Transfer) VALUES (?, ?, ?, 900, ?, ?, " +
                std::string(v.credits) + ", " + v.debits + ", ?, ?, ?, ?, ?)",
            {v.type, v.id, v.date, v.user, v.payMethod, v.deleted, v.cust, v.bill, v.order, v.transfer});
    }

    // A further browser session on the same database, logged in as User.
    std::unique_ptr<web::Harness> OtherSession(int User) {
        // Uses default options, so this session has no cache folder, and its user carries only an
        // Id.
        auto other = std::make_unique<web::Harness>(testsupport::LoggedInStart(
            {}, [this] { return open(); }, {.Id = User}, dir.str()));
        other->Start();
        return other;
    }

    db::Variant Value(const std::string& sql) { return conn->queryValue(sql); }
    int Int(const std::string& sql) { return Value(sql).toInt(); }
    // A null result gives a default Money; otherwise the query runs again and the value is rounded
    // to 4 places.
    db::Money Amount(const std::string& sql) {
        return Value(sql).isNull() ? db::Money() : Value(sql).toMoney().rounded(4);
    }
    // Declared before h, so h is destroyed before the temporary folder it uses.
    testsupport::TempDir dir;
    std::unique_ptr<web::Harness> h;
};

// The same with the report templates in the data folder and a session cache folder, for the
// forms that print: PDFs land in the cache.
class LedgerFormTest : public LedgerDbTest {
protected:
    web::HarnessOptions Options() override {
        web::HarnessOptions o;
        // Keeps the cache inside the temporary folder, so printed PDFs go away with the test.
        o.cacheRoot = std::filesystem::path(dir.str()) / "cache";
        return o;
    }
    void SetUp() override {
        LedgerDbTest::SetUp();
        if (IsSkipped()) return;
        // Runs after the base SetUp has set the library paths to dir, and copies the source tree's
        // report templates into dir/Reports.
        std::filesystem::copy(std::filesystem::path(TORVANE_SOURCE_DIR_DEFAULT) / "resources" / "files" / "Reports",
                              std::filesystem::path(dir.str()) / "Reports");
    }
    std::vector<std::filesystem::path> CachePdfs() {
        std::vector<std::filesystem::path> pdfs;
        // Lists only the top level of the session's cache folder and matches the lowercase ".pdf"
        // extension exactly.
        for (auto& e : std::filesystem::directory_iterator(h->GetSession().CacheFolder()))
            if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
        return pdfs;
    }
    static std::string PdfText(const std::filesystem::path& pdf) { return testsupport::PdfText(pdf); }
};

}  // namespace accountstest
