#pragma once
// A fresh database with the system's schema and seed rows, on SQLite and on PostgreSQL.
#include "complib/T11_AdoDB.h"
#include "core/SchemaScript.h"
#include "tests/platform/db/EngineFixture.h"

namespace schematest {

class SchemaDbTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        RegisterSchemaCatalog();
        for (auto& sql : SchemaScriptStatements(GetParam())) conn->execute(sql);
    }
    // The session's connection class over a further connection to the same database.
    Tx11AdoConnection& Session() {
        if (!session_.Connected()) session_.Adopt(open());
        return session_;
    }
    // A table's rows (those a WHERE clause after its name keeps) as text in key order, for
    // comparing tables before and after.
    std::string Dump(const std::string& table, const std::string& orderBy) {
        std::string out;
        for (const auto& row : conn->query("SELECT * FROM " + table + " ORDER BY " + orderBy).rows) {
            for (const auto& v : row) {
                db::Variant x = v;
                out += (x.isNull() ? std::string("null") : x.toString()) + "|";
            }
            out += "\n";
        }
        return out;
    }

private:
    Tx11AdoConnection session_;
};

}  // namespace schematest
