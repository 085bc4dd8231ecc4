#pragma once
// A harness session over a fresh database with the schema and seed rows, with a logged-in
// user whose per-screen rights a test can narrow, for the core's editing forms.
#include <gtest/gtest.h>

#include <string>

#include "core/MainModule.h"
#include "platform/web/Harness.h"
#include "tests/core/SchemaFixture.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/TempDir.h"

namespace coretest {

class LookupFormTest : public schematest::SchemaDbTest, protected testsupport::SessionHarness {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped()) return;
        InstallModule([&](TUniMainModule& m) { testsupport::LogIn(m, OpenSession(), {.Id = 7, .Name = "manager"}); });
    }
    // The session module's connection.
    virtual std::unique_ptr<db::Connection> OpenSession() { return open(); }
    // The user's right for one screen; other screens stay allowed.
    void SetRight(const std::string& key, bool open, bool add, bool edit, bool del) {
        module->UserRightsArray.push_back({key, "", "", open, add, edit, del});
    }
    int Int(const std::string& sql) { return conn->queryValue(sql).toInt(); }
    std::string Text(const std::string& sql) { return conn->queryValue(sql).toString(); }
    std::string LastMessage() const {
        auto m = harness.Messages();
        return m.empty() ? std::string() : m.back();
    }
    std::string NewestPdfText() { return testsupport::NewestPdfText(harness.GetSession().CacheFolder()); }
};

}  // namespace coretest
