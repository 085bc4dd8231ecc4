/*
 * Brings an open database up to the current schema. RunDBUpgrade takes the session's DBUpgrade
 * form, or its own when no session runs, attaches the connection and log, runs UpgradeSchema and
 * detaches them again. UpgradeSchema first mends box and bill days, indexes and narrow text
 * columns, then compares the stored version. If the version differs, it adds each missing tax
 * column to the four tables, moving the progress bar one step per table, and saves the new version
 * only when no column is left missing. Each failure goes through Problem, which marks the run as
 * failed and writes to the trace log.
 */
#include "core/Upgrade_Form.h"

#include <memory>
#include <stdexcept>

#include "complib/T11_AdoDB.h"
#include "core/Bill_Days.h"
#include "core/Box_Days.h"
#include "core/SchemaScript.h"
#include "platform/db/Connection.h"
#include "platform/db/SchemaDdl.h"
#include "platform/web/Session.h"

namespace {

// The progress range is the count of these tables, one step for each table.
const char* const kTaxTables[] = {"Bill", "Bill_items", "Orders", "Orders_items"};
const char* const kTaxColumns[] = {"Added_Tax_amount", "Added_Tax_Perc"};

}  // namespace

TDBUpgrade::TDBUpgrade() : web::Form("DBUpgrade") {
    SetCaption(web::BiText("DBUpgrade"));
    SetPosition(web::FormPosition::Center);
    SetBounds(0, 0, 360, 70);
    SetClosable(false);
    Prog = new web::ProgressBar(this, "Prog");
    Prog->SetAlign(web::Align::Client);
}

void TDBUpgrade::Problem(const std::string& Message, const std::string& Subject) {
    // failed_ keeps the run from answering true even when every later step succeeds.
    failed_ = true;
    if (Log) Log("Update Problem :" + Message + ":" + Subject);
}

void TDBUpgrade::ShowProgress(int Max) {
    Prog->SetRange(0, Max);
    Prog->SetPosition(0);
    // Without a session the form is never shown, as with the form RunDBUpgrade makes itself.
    if (GetSession()) Show();
}

bool TDBUpgrade::TableColumns(const std::string& Table, std::vector<std::string>& Columns) {
    try {
        Columns = Connection->Connection()->columns(Table);
        // An empty column list counts as a failure, as a missing table would.
        if (!Columns.empty()) return true;
        Problem("no columns could be listed", Table);
    } catch (const std::exception& e) {
        Problem(e.what(), Table);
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
    if (Connection->Exec(Statement)) return true;
    Problem(Connection->ErrorMessage, Statement);
    return false;
}

std::string TDBUpgrade::AddColumnStatement(const std::string& Table, const std::string& Column) const {
    // The embedded engine gets a fixed statement that adds the column typed Money with default 0.
    if (Connection->Engine() == db::Engine::Sqlite)
        return "ALTER TABLE " + Table + " Add  " + "  Column  " + "  " + Column + " Money Default 0";
    // The server engine takes the column as the catalog declares it (numeric, never money).
    db::Catalog catalog;
    RegisterSchemaCatalog(catalog);
    const db::CatalogTable* t = catalog.table(Table);
    const db::CatalogColumn* c = t ? t->column(Column) : nullptr;
    // A table or column the catalog lacks throws std::logic_error rather than giving an empty
    // statement.
    if (!c) throw std::logic_error("no catalog column " + Table + "." + Column);
    return db::AddColumnSql(t->name, *c, db::Engine::Postgres);
}

bool TDBUpgrade::UpgradeSchema() {
    failed_ = false;
    // Indexes are checked whatever the stored version: a database without the version row
    // counts as current, yet may come from before the indexes.
    if (db::Connection* c = Connection->Connection()) {
        // Each repair reports its failures and the run goes on; they mark failed_ but never end
        // the run early.
        if (const std::string failure = AddMissingBoxDays(*c); !failure.empty()) Problem(failure, "Box_days");
        if (const std::string failure = AddMissingBillDays(*c); !failure.empty()) Problem(failure, "Bill_days");
        for (const std::string& failure : AddMissingSchemaIndexes(*c)) Problem(failure, "Indexes");
        for (const std::string& failure : WidenNarrowTextColumns(*c)) Problem(failure, "Columns");
    }
    std::string stored;
    try {
        // A database without the row gets it with the current version and counts as current.
        stored = Connection->ReadSetting(1, kSchemaVersion).toString();
    } catch (const std::exception& e) {
        Problem(e.what(), "Settings");
        return false;
    }
    // A current version returns here, true unless one of the repairs above failed.
    if (stored == kSchemaVersion) return !failed_;

    ShowProgress(static_cast<int>(std::size(kTaxTables)));
    bool complete = true, current = false;
    for (auto* table : kTaxTables) {
        std::vector<std::string> columns;
        if (TableColumns(table, columns)) {
            for (auto* column : kTaxColumns) {
                bool present = false;
                // Names are compared without regard to case, so "added_tax_amount" counts as
                // present.
                for (auto& c : columns) present = present || db::SameText(c, column);
                // Another session may add the column meanwhile; its failure is then only logged.
                if (!present && !ExecUpgradeSQL(AddColumnStatement(table, column)) && !ColumnExists(table, column))
                    complete = false;
            }
        } else {
            complete = false;
        }
        Prog->SetPosition(Prog->Position() + 1);
    }
    if (complete) {  // otherwise tried again at the next connect
        try {
            // The version is saved once all eight columns exist, yet current still stays false if
            // an earlier repair failed.
            Connection->SaveSetting(1, "Version", kSchemaVersion);
            current = !failed_;
        } catch (const std::exception& e) {
            Problem(e.what(), "Settings");
        }
    }
    // The progress window is closed only on this path; a current version returned earlier without
    // showing it.
    Close();
    return current;
}

bool RunDBUpgrade(Tx11AdoConnection* Connection, TDBUpgrade::TraceLog Log) {
    if (!Connection || !Connection->Connected()) return false;
    web::Session* session = web::CurrentSession();
    std::unique_ptr<TDBUpgrade> own;
    // With a session the form is the session's own. Without one, a local form is made and
    // destroyed when own goes out of scope.
    TDBUpgrade& form = session ? session->GetForm<TDBUpgrade>() : *(own = std::make_unique<TDBUpgrade>());
    form.Connection = Connection;
    form.Log = std::move(Log);
    const bool current = form.UpgradeSchema();
    // Cleared so the form holds no pointer to the caller's connection once the run ends.
    form.Connection = nullptr;
    if (session) session->FreeForm(&form);  // the window lives for one run
    return current;
}
