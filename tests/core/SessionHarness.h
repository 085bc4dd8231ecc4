#pragma once
// A harness whose session caches its files in a temporary folder, and the session module a
// fixture installs on it (the connection and the logged-in user set by the fixture), with a
// data folder of its own for the logs.
#include <functional>
#include <memory>

#include "core/MainModule.h"
#include "platform/web/Harness.h"
#include "tests/support/TempDir.h"

namespace coretest {

class SessionHarness {
protected:
    // Installs a fresh session module on the session's thread; Configure fills it in there.
    void InstallModule(const std::function<void(TUniMainModule&)>& Configure) {
        harness.Run([&] {
            auto m = std::make_shared<TUniMainModule>(harness.GetSession());
            harness.GetSession().SetState(m);
            m->DataFolder = sessionData.str() + "/";
            Configure(*m);
            module = m.get();
        });
    }
    static web::HarnessOptions WithCache(const testsupport::TempDir& dir) {
        web::HarnessOptions o;
        o.cacheRoot = dir.path();
        return o;
    }

    // The data folder with the program's templates, for tests that print.
    void UseProgramFiles() { module->DataFolder = testsupport::CopyProgramFiles(sessionData.path()); }

    testsupport::TempDir sessionData;
    testsupport::TempDir cache;
    web::Harness harness{WithCache(cache)};
    TUniMainModule* module = nullptr;
};

}  // namespace coretest
