/*
 * Maps each selected column to a column of the one base table and finds the key slots among them,
 * once in the constructor. insert, update and remove then build ?-parameter statements from
 * baseColumn_ alone, and update and remove find the row through where() by the original key
 * values.
 */
#include "platform/db/RecordWriter.h"

namespace db {

RecordWriter::RecordWriter(Connection& c, const Catalog* catalog, const std::string& table,
                           const std::vector<ColumnInfo>& columns)
    : conn_(c), table_(table), baseColumn_(columns.size()) {
    if (table_.empty()) throw DbError("The dataset's statement names no table to write to");
    bool metadata = false;
    // Base-table metadata on any column means the result described itself; otherwise a column
    // counts as the table's when its name matches one of the table's columns, so computed or
    // joined columns stay unwritten.
    for (auto& col : columns) metadata = metadata || !col.baseTable.empty();
    std::vector<std::string> tableColumns;
    if (!metadata) tableColumns = conn_.columns(table_);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& col = columns[i];
        if (metadata) {
            if (SameText(col.baseTable, table_)) baseColumn_[i] = col.baseColumn.empty() ? col.name : col.baseColumn;
        } else {
            for (auto& n : tableColumns)
                if (SameText(n, col.name)) baseColumn_[i] = n;
        }
    }
    std::vector<std::string> keys;
    const CatalogTable* described = catalog ? catalog->table(table_) : nullptr;
    if (described) {  // the catalog's spelling of names reads better in logs than the engine's folding
        table_ = described->name;
        for (auto& b : baseColumn_)
            if (const CatalogColumn* c = b.empty() ? nullptr : described->column(b)) b = c->name;
    }
    // The catalog's key wins; the database's primary key is asked only when the catalog has no key
    // or does not know the table.
    if (described) keys = described->keyColumns();
    if (keys.empty()) keys = conn_.primaryKey(table_);
    for (auto& k : keys) {
        int slot = -1;
        for (std::size_t i = 0; i < baseColumn_.size(); ++i)
            if (SameText(baseColumn_[i], k)) slot = static_cast<int>(i);
        if (slot < 0) {  // a key column missing from the SELECT: rows cannot be found again
            // A WHERE on only part of the key could match several rows, so no key is kept at all,
            // and update and remove refuse through requireKey.
            keySlots_.clear();
            return;
        }
        keySlots_.push_back(slot);
    }
}

void RecordWriter::requireKey() const {
    if (keySlots_.empty())
        throw DbError("Table '" + table_ + "' has no key among the selected columns; the row cannot be located");
}

std::string RecordWriter::where(const Variant* original, std::vector<Variant>& params) const {
    std::string w;
    for (int slot : keySlots_) {
        w += w.empty() ? " WHERE " : " AND ";
        // A NULL original never matches with =, so IS NULL stands in and adds no parameter; params
        // already holds the SET values, which come first.
        if (original[slot].isNull()) {
            w += baseColumn_[slot] + " IS NULL";
        } else {
            w += baseColumn_[slot] + " = ?";
            params.push_back(original[slot]);
        }
    }
    return w;
}

void RecordWriter::insert(Row& buffer, const std::vector<bool>& assigned) {
    std::string cols, marks;
    std::vector<Variant> params;
    bool unassigned = false;
    for (std::size_t i = 0; i < baseColumn_.size(); ++i) {
        if (baseColumn_[i].empty()) continue;
        // Unassigned columns are left out so the database's default applies; assigned ones are
        // written even when Null.
        if (!assigned[i]) {
            unassigned = true;
            continue;
        }
        cols += (cols.empty() ? "" : ", ") + baseColumn_[i];
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(buffer[i]);
    }
    const std::string insert = cols.empty() ? "INSERT INTO " + table_ + " DEFAULT VALUES"
                                            : "INSERT INTO " + table_ + " (" + cols + ") VALUES (" + marks + ")";

    // What the database filled in (defaults) comes back with the insert, when the new row is
    // one the dataset can find again by its key.
    bool readBack = unassigned && !keySlots_.empty();
    // Read back only when every key slot was assigned a non-Null value; a key left to the database
    // makes readBack false and the insert runs without RETURNING.
    for (int slot : keySlots_)
        if (!assigned[slot] || buffer[slot].isNull()) readBack = false;
    if (!readBack) {
        conn_.execute(insert, params);
        return;
    }
    std::string list;
    std::vector<int> slots;
    for (std::size_t i = 0; i < baseColumn_.size(); ++i)
        if (!baseColumn_[i].empty() && !assigned[i]) {
            list += (list.empty() ? "" : ", ") + baseColumn_[i];
            slots.push_back(static_cast<int>(i));
        }
    Recordset rs = conn_.query(insert + " RETURNING " + list, params);
    // Without exactly one row back, the buffer keeps what it had.
    if (rs.rows.size() != 1) return;
    for (std::size_t k = 0; k < slots.size(); ++k) buffer[slots[k]] = std::move(rs.rows[0][k]);
}

void RecordWriter::update(const Variant* original, const Row& buffer) {
    std::string set;
    std::vector<Variant> params;
    for (std::size_t i = 0; i < baseColumn_.size(); ++i) {
        if (baseColumn_[i].empty()) continue;
        const Variant& a = original[i];
        const Variant& b = buffer[i];
        // Equal needs the same type and value; two non-Null numbers of different types are then
        // compared with == alone, so a type difference by itself writes nothing.
        bool same = a.isNull() ? b.isNull() : (!b.isNull() && a.type() == b.type() && a == b);
        if (!same && !a.isNull() && !b.isNull() && a.isNumeric() && b.isNumeric()) same = a == b;
        if (same) continue;
        set += (set.empty() ? "" : ", ") + baseColumn_[i] + " = ?";
        params.push_back(b);
    }
    // Nothing changed: no statement runs, and no key is required.
    if (set.empty()) return;
    requireKey();
    std::string w = where(original, params);
    // Zero rows touched means no row carries the original key values any more, reported as
    // kRowChanged.
    if (conn_.execute("UPDATE " + table_ + " SET " + set + w, params) == 0)
        throw DbError("Row cannot be located for updating. Some values may have been changed since it was last read.",
                      sqlstate::kRowChanged);
}

void RecordWriter::remove(const Variant* original) {
    requireKey();
    std::vector<Variant> params;
    std::string w = where(original, params);
    if (conn_.execute("DELETE FROM " + table_ + w, params) == 0)
        throw DbError("Row cannot be located for deleting. Some values may have been changed since it was last read.",
                      sqlstate::kRowChanged);
}

}  // namespace db
