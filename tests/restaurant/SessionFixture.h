#pragma once
// A harness session whose session module holds the test database and a logged-in waiter, for
// the forms of the restaurant that run in a browser session.
#include <gtest/gtest.h>

#include <memory>

#include "core/MainModule.h"
#include "platform/web/Harness.h"
#include "restaurant/Rest_Invoice.h"
#include "restaurant/Select_Item.h"
#include "tests/restaurant/FloorFixture.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/TempDir.h"

namespace floortest {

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
