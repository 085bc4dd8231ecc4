/*
 * Gives core tests a program folder of their own and started harness sessions whose start hook
 * builds the session module before running the caller's setup.
 */
#include "tests/core/Core_TestSession.h"

#include "complib/T11_Globals.h"

namespace coretest {

// Points the library's paths at this test's temporary folder; TearDown resets them to the default.
void ProgramFolderTest::SetUp() { InitLibraryPaths(dir.str()); }

void ProgramFolderTest::TearDown() { InitLibraryPaths(); }

std::unique_ptr<web::Harness> ProgramFolderTest::StartSession(std::function<void(TUniMainModule&)> Setup,
                                                              web::HarnessOptions Options) {
    return StartCoreSession(std::move(Setup), std::move(Options));
}

std::unique_ptr<web::Harness> StartCoreSession(std::function<void(TUniMainModule&)> Setup,
                                               web::HarnessOptions Options) {
    // The module is created first, so Setup always gets a ready module; an empty Setup is skipped.
    Options.onStart = [Setup](web::Session& s) {
        TUniMainModule& m = StartMainModule(s);
        if (Setup) Setup(m);
    };
    auto h = std::make_unique<web::Harness>(Options);
    h->Start();
    return h;
}

}  // namespace coretest
