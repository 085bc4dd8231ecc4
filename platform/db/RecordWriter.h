#pragma once
// Writes a dataset's changes back to the one base table of its SELECT: INSERT of the
// assigned columns (database defaults apply and are read back), UPDATE of the changed
// columns only with WHERE on the original key values, DELETE by key. A statement that
// finds no row raises DbError, so a row changed or removed by someone else is never
// silently overwritten. The key comes from the schema catalog, else from the database.
#include <string>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

namespace db {

class RecordWriter {
public:
    RecordWriter(Connection& c, const Catalog* catalog, const std::string& table,
                 const std::vector<ColumnInfo>& columns);

    const std::string& table() const { return table_; }
    void insert(Row& buffer, const std::vector<bool>& assigned);
    void update(const Variant* original, const Row& buffer);
    void remove(const Variant* original);
    // The slots of the key columns (empty when the key is not among the selected columns).
    const std::vector<int>& keySlots() const { return keySlots_; }

private:
    void requireKey() const;
    std::string where(const Variant* original, std::vector<Variant>& params) const;

    Connection& conn_;
    std::string table_;
    std::vector<std::string> baseColumn_;  // per slot; "" when the slot is not written
    std::vector<int> keySlots_;
};

}  // namespace db
