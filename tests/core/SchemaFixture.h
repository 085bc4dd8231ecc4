#pragma once
// A fresh database with the system's schema and seed rows, on SQLite and on PostgreSQL.
#include "core/SchemaScript.h"
#include "tests/platform/db/EngineFixture.h"

namespace schematest {

class SchemaDbTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        for (auto& sql : SchemaScriptStatements(GetParam())) conn->execute(sql);
    }
};

}  // namespace schematest
