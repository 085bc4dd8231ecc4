#include "core/Bill_Days.h"

#include "core/Kept_Totals.h"

namespace {

constexpr int kSlots = 16;
constexpr const char* kKey = "Bill_date, Walk_in, Slot";
constexpr const char* kMoney[] = {"Total_cost", "Credits", "Dues"};

// A bill counts while it is not deleted, as the bills list shows it.
std::string Counts(const std::string& r) { return r + ".Deleted = 0"; }

std::string KeyValues(const std::string& r) {
    return "COALESCE(" + r + ".Bill_date, 0), CASE WHEN " + r + ".Table_id = 0 THEN 1 ELSE 0 END, " + r +
           ".Bill_id % " + std::to_string(kSlots);
}

std::string KeyMatches(const std::string& r) {
    return "Bill_date = COALESCE(" + r + ".Bill_date, 0) AND Walk_in = CASE WHEN " + r +
           ".Table_id = 0 THEN 1 ELSE 0 END AND Slot = " + r + ".Bill_id % " + std::to_string(kSlots);
}

// An amount as it is kept: exact on both engines, each value at four decimals as a row shows it.
std::string Kept(db::Engine e, const std::string& v) {
    return e == db::Engine::Sqlite ? "CAST(round(COALESCE(" + v + ", 0) * 10000) AS INTEGER)"
                                   : "round(COALESCE(" + v + ", 0), 4)";
}

std::string AddNew(db::Engine e, const std::string& where) {
    std::string columns = kKey, values = KeyValues("NEW"), updates = "Bills = Bill_days.Bills + 1";
    columns += ", Bills";
    values += ", 1";
    for (const char* m : kMoney) {
        columns += std::string(", ") + m;
        values += ", " + Kept(e, std::string("NEW.") + m);
        updates += std::string(", ") + m + " = Bill_days." + m + " + excluded." + m;
    }
    return "INSERT INTO Bill_days (" + columns + ") SELECT " + values + " WHERE " + where + " ON CONFLICT (" + kKey +
           ") DO UPDATE SET " + updates;
}

std::string TakeOld(db::Engine e) {
    std::string sets = "Bills = Bills - 1";
    for (const char* m : kMoney) sets += std::string(", ") + m + " = " + m + " - " + Kept(e, std::string("OLD.") + m);
    return "UPDATE Bill_days SET " + sets + " WHERE " + KeyMatches("OLD");
}

// The columns the totals count. An update that sets none of them (a bill closed, marked paid,
// given its voucher) does not even run the trigger, and is compiled without it: those
// statements are compiled inside a write turn, and the trigger made that several times slower.
constexpr const char* kCounted[] = {"Bill_id", "Bill_date", "Table_id", "Deleted", "Total_cost", "Credits", "Dues"};

std::string CountedColumns() {
    std::string out;
    for (const char* c : kCounted) out += std::string(out.empty() ? "" : ", ") + c;
    return out;
}

// An update that changes nothing the totals count writes nothing.
std::string Changed(const char* distinct) {
    std::string out;
    for (const char* c : kCounted)
        out += std::string(out.empty() ? "" : " OR ") + "OLD." + c + " " + distinct + " NEW." + c;
    return "(" + out + ")";
}

// The triggers are there, and in their current form (earlier ones ran on every update).
bool Exists(db::Connection& c) {
    if (!KeptTotalsTriggersExist(c, "Bill_days")) return false;
    const std::string sql =
        c.engine() == db::Engine::Sqlite
            ? "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'Bill_days_Update' AND "
              "upper(sql) LIKE '%AFTER UPDATE OF %'"
            : "SELECT count(*) FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid JOIN pg_namespace n ON n.oid = "
              "r.relnamespace WHERE t.tgname = 'bill_days_keep' AND n.nspname = current_schema() AND "
              "cardinality(t.tgattr::int2[]) > 0";
    return c.queryValue(sql).toInt() > 0;
}

// An earlier form of the triggers is replaced; the totals are summed again with the new ones.
void DropEarlierTriggers(db::Connection& c) { DropKeptTotalsTriggers(c, "Bill_days", "Bill"); }

db::Money MoneyOf(db::Engine e, const db::Variant& v) {
    if (v.isNull()) return db::Money();
    return e == db::Engine::Sqlite ? db::Money::fromScaled(v.toInt64()) : v.toMoney();
}

}  // namespace

std::vector<std::string> BillDaysTriggerStatements(db::Engine engine) {
    if (engine == db::Engine::Sqlite)
        return {
            "CREATE TRIGGER Bill_days_Insert AFTER INSERT ON Bill WHEN " + Counts("NEW") + " BEGIN " +
                AddNew(engine, "1") + "; END",
            "CREATE TRIGGER Bill_days_Update AFTER UPDATE OF " + CountedColumns() + " ON Bill WHEN " +
                Changed("IS NOT") + " BEGIN " + TakeOld(engine) + " AND " + Counts("OLD") + "; " +
                AddNew(engine, Counts("NEW")) + "; END",
            "CREATE TRIGGER Bill_days_Delete AFTER DELETE ON Bill WHEN " + Counts("OLD") + " BEGIN " + TakeOld(engine) +
                "; END",
        };
    return {
        "CREATE OR REPLACE FUNCTION bill_days_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF TG_OP = 'UPDATE' THEN IF NOT " +
            Changed("IS DISTINCT FROM") +
            " THEN RETURN NULL; END IF; END IF; "
            "IF TG_OP <> 'INSERT' THEN IF " +
            Counts("OLD") + " THEN " + TakeOld(engine) +
            "; END IF; END IF; "
            "IF TG_OP <> 'DELETE' THEN IF " +
            Counts("NEW") + " THEN " + AddNew(engine, "true") +
            "; END IF; END IF; "
            "RETURN NULL; END $$",
        "CREATE TRIGGER Bill_days_Keep AFTER INSERT OR UPDATE OF " + CountedColumns() +
            " OR DELETE ON Bill FOR EACH ROW EXECUTE FUNCTION "
            "bill_days_keep()",
    };
}

void RebuildBillDays(db::Connection& c) {
    // The same rows and the same key as the trigger counts, summed at once.
    const db::Engine e = c.engine();
    std::string columns = std::string(kKey) + ", Bills", sums = KeyValues("Bill") + ", count(*)";
    for (const char* m : kMoney) {
        columns += std::string(", ") + m;
        sums += ", Sum(" + Kept(e, std::string("Bill.") + m) + ")";
    }
    c.execute("DELETE FROM Bill_days");
    c.execute("INSERT INTO Bill_days (" + columns + ") SELECT " + sums + " FROM Bill WHERE " + Counts("Bill") +
              " GROUP BY " + KeyValues("Bill"));
}

std::string AddMissingBillDays(db::Connection& c) {
    return AddMissingKeptTotals(c, "Bill_days", "Bill", Exists, BillDaysTriggerStatements(c.engine()), RebuildBillDays,
                                DropEarlierTriggers);
}

TBillDayTotals ReadBillDayTotals(db::Connection& c, std::optional<int> Date, bool WalkInOnly) {
    std::string where;
    if (Date) where = " WHERE Bill_date = " + std::to_string(*Date);
    if (WalkInOnly) where += (where.empty() ? " WHERE" : " AND") + std::string(" Walk_in = 1");
    db::Recordset rs = c.query("SELECT Sum(Bills), Sum(Total_cost), Sum(Credits), Sum(Dues) FROM Bill_days" + where);
    TBillDayTotals t;
    if (rs.rows.empty()) return t;
    const db::Row& r = rs.rows.front();
    t.Bills = r[0].isNull() ? 0 : r[0].toInt();
    t.Total_cost = MoneyOf(c.engine(), r[1]);
    t.Credits = MoneyOf(c.engine(), r[2]);
    t.Dues = MoneyOf(c.engine(), r[3]);
    return t;
}
