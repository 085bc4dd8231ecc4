/*
 * Builds the SQL that keeps Box_days as a running sum of Vouchers per user, pay method, day and
 * voucher type. Counts gives the condition a voucher must meet, KeyValues and KeyMatches write the
 * key from a NEW, OLD or Vouchers row with a null user folded to -1, AddNew upserts a voucher into
 * its row and TakeOld subtracts one. BoxDaysTriggerStatements puts these pieces into SQLite
 * triggers or one PostgreSQL trigger function, RebuildBoxDays sums the table from scratch with the
 * same pieces, and AddMissingBoxDays hands all of them to AddMissingKeptTotals.
 */
#include "core/Box_Days.h"

#include "core/Kept_Totals.h"
#include "platform/db/SchemaDdl.h"

namespace {

// A voucher counts when it is not deleted and has a day and a pay method, as the balances'
// conditions (Deleted=0, Voucher_date <= .., Pay_method=..) count it. A voucher without a
// user is kept under -1, which no user id matches.
constexpr const char* kKey = "User_id, Pay_method, Voucher_date, Voucher_type";

// Row is the prefix the condition reads from: Counts("OLD") gives "OLD.Deleted = 0 AND
// OLD.Voucher_date IS NOT NULL AND OLD.Pay_method IS NOT NULL".
std::string Counts(const char* row) {
    const std::string r = row;
    return r + ".Deleted = 0 AND " + r + ".Voucher_date IS NOT NULL AND " + r + ".Pay_method IS NOT NULL";
}

// The values come in the order of kKey, so they line up with the INSERT columns and the GROUP BY
// of the rebuild.
std::string KeyValues(const char* row) {
    const std::string r = row;
    return "COALESCE(" + r + ".User_id, -1), " + r + ".Pay_method, " + r + ".Voucher_date, " + r + ".Voucher_type";
}

// The bare names are Box_days columns of the UPDATE in TakeOld; the same COALESCE to -1 finds the
// row that AddNew filled for a voucher without a user.
std::string KeyMatches(const char* row) {
    const std::string r = row;
    return "User_id = COALESCE(" + r + ".User_id, -1) AND Pay_method = " + r + ".Pay_method AND Voucher_date = " + r +
           ".Voucher_date AND Voucher_type = " + r + ".Voucher_type";
}

// ON CONFLICT needs the four key columns to be the table's key, as BoxDaysTable makes them. On a
// clash the existing row gains the new amounts (excluded) and one voucher. Where filters the
// single SELECTed row: "1" when a trigger's WHEN has already checked it.
std::string AddNew(const char* where) {
    return std::string("INSERT INTO Box_days (") + kKey + ", Credits, Debits, Vouchers) SELECT " + KeyValues("NEW") +
           ", COALESCE(NEW.Credits, 0), COALESCE(NEW.Debits, 0), 1 WHERE " + where + " ON CONFLICT (" + kKey +
           ") DO UPDATE SET Credits = Box_days.Credits + excluded.Credits, Debits = Box_days.Debits + excluded.Debits, "
           "Vouchers = Box_days.Vouchers + 1";
}

// A row is only lowered, never deleted, so a key whose vouchers all went away keeps zeros and
// Vouchers 0. The caller appends any further condition to the WHERE.
std::string TakeOld() {
    return "UPDATE Box_days SET Credits = Credits - COALESCE(OLD.Credits, 0), Debits = Debits - COALESCE(OLD.Debits, 0), "
           "Vouchers = Vouchers - 1 WHERE " +
           KeyMatches("OLD");
}

bool CountsVouchers(db::Connection& c) { return c.hasColumn("Box_days", "Vouchers"); }

// The trigger is there and keeps the count of vouchers (older ones summed amounts only).
bool UpToDate(db::Connection& c) { return KeptTotalsTriggersExist(c, "Box_days") && CountsVouchers(c); }

}  // namespace

// Key columns are NOT NULL; the amount and count columns default to 0, so a row added by the
// column upgrade starts at zero.
db::CatalogTable BoxDaysTable() {
    auto column = [](const char* name, db::ColumnType type, bool key) {
        db::CatalogColumn c;
        c.name = name;
        c.type = type;
        if (key) c.notNull = c.key = true;
        else c.defaultSql = "0";
        return c;
    };
    return {"Box_days",
            {column("User_id", db::ColumnType::Integer, true), column("Pay_method", db::ColumnType::Smallint, true),
             column("Voucher_date", db::ColumnType::Integer, true),
             column("Voucher_type", db::ColumnType::Smallint, true), column("Credits", db::ColumnType::Money, false),
             column("Debits", db::ColumnType::Money, false), column("Vouchers", db::ColumnType::Integer, false)},
            {{"Box_days_All", {"Pay_method", "Voucher_date", "Voucher_type", "Credits", "Debits"}, false}}};
}

// The SQLite update trigger has no WHEN: it first takes back the old row only if it counted, then
// adds the new one only if it counts. For an update from Credits 100 to 150 under the same key,
// the row goes -100 then +150, a net +50, with Vouchers -1 then +1.
std::vector<std::string> BoxDaysTriggerStatements(db::Engine engine) {
    if (engine == db::Engine::Sqlite)
        return {
            "CREATE TRIGGER Box_days_Insert AFTER INSERT ON Vouchers WHEN " + Counts("NEW") + " BEGIN " + AddNew("1") +
                "; END",
            "CREATE TRIGGER Box_days_Update AFTER UPDATE ON Vouchers BEGIN " + TakeOld() + " AND " + Counts("OLD") +
                "; " + AddNew(Counts("NEW").c_str()) + "; END",
            "CREATE TRIGGER Box_days_Delete AFTER DELETE ON Vouchers WHEN " + Counts("OLD") + " BEGIN " + TakeOld() +
                "; END",
        };
    // PostgreSQL uses one row-level function for all three operations, telling them apart by
    // TG_OP; it runs the same take-back-then-add order, and RETURN NULL is ignored for an AFTER
    // trigger.
    return {
        "CREATE OR REPLACE FUNCTION box_days_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP <> 'INSERT' THEN IF " +
            Counts("OLD") + " THEN " + TakeOld() +
            "; END IF; END IF; "
            "IF TG_OP <> 'DELETE' THEN IF " +
            Counts("NEW") + " THEN " + AddNew("true") +
            "; END IF; END IF; "
            "RETURN NULL; END $$",
        "CREATE TRIGGER Box_days_Keep AFTER INSERT OR UPDATE OR DELETE ON Vouchers FOR EACH ROW EXECUTE FUNCTION "
        "box_days_keep()",
    };
}

// The DELETE runs first so the INSERT cannot clash with an existing key.
void RebuildBoxDays(db::Connection& c) {
    // The same rows and the same key as the trigger counts, summed at once.
    c.execute("DELETE FROM Box_days");
    c.execute(std::string("INSERT INTO Box_days (") + kKey + ", Credits, Debits, Vouchers) SELECT " +
              KeyValues("Vouchers") + ", COALESCE(Sum(Vouchers.Credits), 0), COALESCE(Sum(Vouchers.Debits), 0), " +
              "Count(*) FROM Vouchers WHERE " + Counts("Vouchers") + " GROUP BY " + KeyValues("Vouchers"));
}

std::string AddMissingBoxDays(db::Connection& c) {
    // An older table without its count of vouchers gets the column and triggers that keep it.
    auto upgrade = [](db::Connection& c) {
        // The column is added only when missing; the old triggers are then dropped so the new
        // ones, which count vouchers, can be created.
        if (!CountsVouchers(c)) c.execute(db::AddColumnSql("Box_days", *BoxDaysTable().column("Vouchers"), c.engine()));
        DropKeptTotalsTriggers(c, "Box_days", "Vouchers");
    };
    return AddMissingKeptTotals(c, "Box_days", "Vouchers", UpToDate, BoxDaysTriggerStatements(c.engine()),
                                RebuildBoxDays, upgrade);
}
