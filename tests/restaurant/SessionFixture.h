#pragma once
// A harness session whose session module holds the test database and a logged-in waiter, for
// the forms of the restaurant that run in a browser session.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "platform/web/Harness.h"
#include "restaurant/Rest_Invoice.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/FloorFixture.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/StoreFailures.h"
#include "tests/support/TempDir.h"

namespace floortest {

// The session's writes refused by the database while it lasts: on SQLite its write lock held by
// another program past the wait, on PostgreSQL a full disk for the Events on the rows of Table
// for which Condition holds.
class TRefusedWrites {
public:
    TRefusedWrites(db::Connection& Session, db::Connection& Admin, const std::string& Table,
                   const std::string& Condition, const std::string& Events)
        : sqlite_(Session.engine() == db::Engine::Sqlite) {
        if (sqlite_) lock_.emplace(Session);
        else full_.emplace(Session, Admin, Table, Condition, Events);
    }
    // The one box a save so refused shows.
    std::vector<std::string> Told() const {
        return {sqlite_ ? "The database is busy at the moment. Please try again in a few seconds."
                        : "Nothing was saved: the server's disk is full. Please tell the administrator."};
    }

private:
    bool sqlite_;
    std::optional<testsupport::THeldWriteLock> lock_;
    std::optional<testsupport::TFullDatabase> full_;
};

class SessionFormTest : public FloorDbTest, protected testsupport::SessionHarness {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        InstallModule([&](TUniMainModule& m) {
            testsupport::LogIn(m, OpenSession(), {.Id = 7, .Name = "waiter"});
            m.SetupData.Taxpercentage = M("15");
        });
    }
    // The session module's connection.
    virtual std::unique_ptr<db::Connection> OpenSession() { return open(); }
    // The session module's writes refused (on PostgreSQL those on Table) until the result ends.
    TRefusedWrites RefuseWrites(const std::string& Table, const std::string& Condition = "true",
                                const std::string& Events = "INSERT OR UPDATE") {
        return {*module->Conn.Connection(), *conn, Table, Condition, Events};
    }
    // The bill form of a table, as the floor plan opens it.
    TRestInvoice& OpenBill(int table = 5) {
        harness.Run([&] { ShowRestInvoice(table); });
        auto* f = harness.Window<TRestInvoice>();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // Answers the open item picker with the item of the row.
    void Pick(int row) {
        auto* picker = harness.Window<TUniFormSelectItem>();
        ASSERT_NE(picker, nullptr);
        harness.Choose(*picker->G, row);
        harness.Click(*picker->btnOk);
    }
};

}  // namespace floortest
