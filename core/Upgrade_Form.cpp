#include "core/Upgrade_Form.h"

#include "complib/T11_AdoDB.h"
#include "core/SchemaScript.h"
#include "platform/db/Connection.h"
#include "platform/db/SchemaDdl.h"

#include <stdexcept>
#include <vector>

namespace {

const char* const kTaxTables[] = {"Bill", "Bill_items", "Orders", "Orders_items"};
const char* const kTaxColumns[] = {"Added_Tax_amount", "Added_Tax_Perc"};

}  // namespace

bool TDBUpgrade::TableColumns(const std::string& Table, std::vector<std::string>& Columns) {
    try {
        Columns = Conn.Connection()->columns(Table);
        if (!Columns.empty()) return true;
        if (Log) Log("Update Problem :no columns could be listed:" + Table);
    } catch (const std::exception& e) {
        if (Log) Log("Update Problem :" + std::string(e.what()) + ":" + Table);
    }
    return false;
}

bool TDBUpgrade::ColumnExists(const std::string& Table, const std::string& Column) {
    std::vector<std::string> columns;
    if (!TableColumns(Table, columns)) return false;
    for (auto& c : columns)
        if (db::SameText(c, Column)) return true;
    return false;
}

bool TDBUpgrade::ExecUpgradeSQL(const std::string& Statement) {
    if (Conn.Exec(Statement)) return true;
    if (Log) Log("Update Problem :" + Conn.ErrorMessage + ":" + Statement);
    return false;
}

std::string TDBUpgrade::AddColumnStatement(const std::string& Table, const std::string& Column) const {
    if (Conn.Engine() == db::Engine::Sqlite)
        return "ALTER TABLE " + Table + " Add  " + "  Column  " + "  " + Column + " Money Default 0";
    // The server engine takes the column as the catalog declares it (numeric, never money).
    db::Catalog catalog;
    RegisterSchemaCatalog(catalog);
    const db::CatalogTable* t = catalog.table(Table);
    const db::CatalogColumn* c = t ? t->column(Column) : nullptr;
    if (!c) throw std::logic_error("no catalog column " + Table + "." + Column);
    return db::AddColumnSql(t->name, *c, db::Engine::Postgres);
}

void TDBUpgrade::UpgradeSchema() {
    std::string stored;
    try {
        // A database without the row gets it with the current version and counts as current.
        stored = Conn.ReadSetting(1, kSchemaVersion).toString();
    } catch (const std::exception& e) {
        if (Log) Log("Update Problem :" + std::string(e.what()) + ":Settings");
        return;
    }
    if (stored == kSchemaVersion) return;

    bool complete = true;
    for (auto* table : kTaxTables) {
        std::vector<std::string> columns;
        if (!TableColumns(table, columns)) {
            complete = false;
            continue;
        }
        for (auto* column : kTaxColumns) {
            bool present = false;
            for (auto& c : columns) present = present || db::SameText(c, column);
            // Another session may add the column meanwhile; its failure is then only logged.
            if (!present && !ExecUpgradeSQL(AddColumnStatement(table, column)) && !ColumnExists(table, column))
                complete = false;
        }
    }
    if (!complete) return;  // tried again at the next connect
    try {
        Conn.SaveSetting(1, "Version", kSchemaVersion);
    } catch (const std::exception& e) {
        if (Log) Log("Update Problem :" + std::string(e.what()) + ":Settings");
    }
}

bool RunDBUpgrade(Tx11AdoConnection* Connection, TDBUpgrade::TraceLog Log) {
    if (!Connection || !Connection->Connected()) return false;
    TDBUpgrade(*Connection, std::move(Log)).UpgradeSchema();
    return false;
}
