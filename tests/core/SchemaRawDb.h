#pragma once
// Bare engine access for the schema tests: runs statements and reads the engines' own
// descriptions of tables, independent of the data layer under test elsewhere.
#include "platform/db/SchemaDdl.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace schematest {

using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

class RawDb {
public:
    virtual ~RawDb() = default;
    virtual db::SqlEngine engine() const = 0;
    virtual void exec(const std::string& sql) = 0;  // throws with the engine's message
    virtual Rows query(const std::string& sql) = 0;
};

std::unique_ptr<RawDb> OpenRawSqlite(const std::string& file);
// Keyword/value pairs as PQconnectdbParams takes them.
std::unique_ptr<RawDb> OpenRawPostgres(const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace schematest
