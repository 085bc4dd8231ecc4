/*
 * Adds a kept-totals table and its triggers only where they are missing, and checks or drops those
 * triggers on SQLite and Postgres. AddMissingKeptTotals tests Exists, then tests again inside a
 * transaction, after locking Source on Postgres. If the test still fails, it creates the table
 * from the schema catalog (or runs Upgrade when the table is there), runs the trigger statements
 * and calls Rebuild, then commits. A success returns an empty string; an error returns "Table:
 * message".
 */
#include "core/Kept_Totals.h"

#include <exception>

#include "core/SchemaScript.h"
#include "platform/db/Dialect.h"
#include "platform/db/SchemaDdl.h"

std::string AddMissingKeptTotals(db::Connection& c, const std::string& Table, const std::string& Source,
                                 const std::function<bool(db::Connection&)>& Exists,
                                 const std::vector<std::string>& Triggers,
                                 const std::function<void(db::Connection&)>& Rebuild,
                                 const std::function<void(db::Connection&)>& Upgrade) {
    try {
        // The first test runs outside any transaction, so an install that is already present takes
        // no lock.
        if (Exists(c)) return {};
        c.begin(true);
        try {
            // Locks Source so that no rows change during Rebuild; the second Exists test then
            // covers a connection that finished the install in the meantime.
            if (c.engine() == db::Engine::Postgres) c.execute("LOCK TABLE " + Source + " IN SHARE ROW EXCLUSIVE MODE");
            if (!Exists(c)) {
                if (!c.hasTable(Table)) {
                    db::Catalog catalog;
                    RegisterSchemaCatalog(catalog);
                    const db::CatalogTable& t = *catalog.table(Table);
                    c.execute(db::CreateTableSql(t, c.engine()));
                    for (const std::string& ix : db::CreateIndexesSql(t, c.engine())) c.execute(ix);
                } else if (Upgrade) {
                    Upgrade(c);
                }
                for (const std::string& sql : Triggers) c.execute(sql);
                Rebuild(c);
            }
            c.commit();
        } catch (...) {
            // Undoes the partial install and rethrows; the outer catch turns a std::exception into
            // text, and any other exception leaves the function.
            if (c.inTransaction()) c.rollback();
            throw;
        }
        return {};
    } catch (const std::exception& e) {
        return Table + ": " + e.what();
    }
}

bool KeptTotalsTriggersExist(db::Connection& c, const std::string& Table) {
    // SQLite looks for the trigger Table_Delete; Postgres looks for the lower-cased Table_Keep in
    // the current schema, so "Stock" is checked as "stock_keep".
    const std::string sql =
        c.engine() == db::Engine::Sqlite
            ? "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = " + db::quote(Table + "_Delete")
            : "SELECT count(*) FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid JOIN pg_namespace n ON n.oid = "
              "r.relnamespace WHERE t.tgname = " +
                  db::quote(db::LowerText(Table + "_Keep")) + " AND n.nspname = current_schema()";
    return c.queryValue(sql).toInt() > 0;
}

void DropKeptTotalsTriggers(db::Connection& c, const std::string& Table, const std::string& Source) {
    // SQLite has three triggers for each table, and Postgres has the one trigger on Source.
    if (c.engine() == db::Engine::Sqlite)
        for (const char* t : {"_Insert", "_Update", "_Delete"}) c.execute("DROP TRIGGER IF EXISTS " + Table + t);
    else c.execute("DROP TRIGGER IF EXISTS " + Table + "_Keep ON " + Source);
}
