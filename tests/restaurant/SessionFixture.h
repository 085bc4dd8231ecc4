#pragma once
// A harness session whose session module holds the test database and a logged-in waiter, for
// the forms of the restaurant that run in a browser session.
#include <memory>

#include "core/MainModule.h"
#include "platform/web/Harness.h"
#include "tests/restaurant/FloorFixture.h"
#include "tests/support/TempDir.h"

namespace floortest {

class SessionFormTest : public FloorDbTest {
protected:
    void SetUp() override {
        FloorDbTest::SetUp();
        if (IsSkipped()) return;
        harness.Run([&] {
            auto m = std::make_shared<TUniMainModule>(harness.GetSession());
            harness.GetSession().SetState(m);
            m->Conn.Adopt(open());
            m->UserInfo.User_id = 7;
            m->UserInfo.User_name = "waiter";
            m->SetupData.Taxpercentage = M("15");
            module = m.get();
        });
    }
    static web::HarnessOptions WithCache(const testsupport::TempDir& dir) {
        web::HarnessOptions o;
        o.cacheRoot = dir.path();
        return o;
    }

    testsupport::TempDir cache;
    web::Harness harness{WithCache(cache)};
    TUniMainModule* module = nullptr;
};

}  // namespace floortest
