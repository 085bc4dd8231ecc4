/*
 * Keeps the table descriptions in the order they were added and finds tables and columns by a
 * linear search, with names compared ignoring ASCII case.
 */
#include "platform/db/Catalog.h"

#include <strings.h>

namespace db {

static bool SameName(const std::string& a, const std::string& b) {
    // The size test lets names of unequal length fail before strcasecmp is called.
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

const CatalogColumn* CatalogTable::column(const std::string& n) const {
    for (auto& c : columns)
        if (SameName(c.name, n)) return &c;
    return nullptr;
}

std::vector<std::string> CatalogTable::keyColumns() const {
    std::vector<std::string> keys;
    for (auto& c : columns)
        if (c.key) keys.push_back(c.name);
    return keys;
}

void Catalog::add(CatalogTable t) {
    for (auto& existing : tables_)
        if (SameName(existing.name, t.name)) {
            existing = std::move(t);
            return;
        }
    tables_.push_back(std::move(t));
}

const CatalogTable* Catalog::table(const std::string& n) const {
    for (auto& t : tables_)
        if (SameName(t.name, n)) return &t;
    return nullptr;
}

Catalog& GlobalCatalog() {
    static Catalog catalog;
    return catalog;
}

}  // namespace db
