#pragma once
// Test sessions of the core: a program folder of its own (the library's paths point at it)
// and harness sessions that start with a session module, as the server's start hook does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/MainModule.h"
#include "platform/web/Harness.h"
#include "tests/support/TempDir.h"

namespace coretest {

// A started harness session; Setup runs on its new session module inside the start event.
std::unique_ptr<web::Harness> StartCoreSession(std::function<void(TUniMainModule&)> Setup = {},
                                               web::HarnessOptions Options = {});

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A started session; Setup runs on its new session module inside the start event.
    std::unique_ptr<web::Harness> StartSession(std::function<void(TUniMainModule&)> Setup = {},
                                               web::HarnessOptions Options = {});
    static TUniMainModule& Module(web::Harness& h) { return *h.GetSession().State<TUniMainModule>(); }
    testsupport::TempDir dir;
};

}  // namespace coretest
