#include "platform/db/PgConnection.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/db/PgIdlePool.h"
#include "platform/db/PgQuestion.h"
#include "platform/os/Text.h"

namespace db {
namespace {

// Whether a command tag ("INSERT 0 1", "UPDATE 0", "CREATE INDEX" ...) begins with one of the words.
bool TagIsOneOf(const char* tag, std::initializer_list<std::string_view> words) {
    std::string_view t = tag ? tag : "";
    for (std::string_view w : words)
        if (t.substr(0, w.size()) == w) return true;
    return false;
}

// The command tag of a statement that writes.
bool IsWriteTag(const char* tag) {
    return TagIsOneOf(tag, {"INSERT", "UPDATE", "DELETE", "MERGE", "CREATE", "ALTER", "DROP", "TRUNCATE"});
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184
};

// The declared type as SQLite would give it, so that fields are typed alike on both engines.
std::string DeclaredTypeOf(Oid t, int typmod) {
    switch (t) {
        case kInt2: return "smallint";
        case kInt4: return "integer";
        case kInt8: return "bigint";
        case kNumeric: return "numeric";
        case 1043: return typmod > 4 ? "varchar(" + std::to_string(typmod - 4) + ")" : "varchar";
        case 1042: return typmod > 4 ? "char(" + std::to_string(typmod - 4) + ")" : "char";
        default: return {};
    }
}

ValueKind KindOfOid(Oid t) {
    switch (t) {
        case kBool: return ValueKind::Bool;
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: return ValueKind::Int;
        case kFloat4:
        case kFloat8: return ValueKind::Double;
        case kNumeric: return ValueKind::Currency;
        case kDate:
        case kTimestamp:
        case kTimestampTz: return ValueKind::DateTime;
        default: return ValueKind::String;  // text, varchar, citext and the rest read as text
    }
}

Variant ReadCell(const PGresult* r, int row, int col, ValueKind kind) {
    if (PQgetisnull(r, row, col)) return Variant::null();
    const char* v = PQgetvalue(r, row, col);
    switch (kind) {
        case ValueKind::Bool: return Variant(v[0] == 't');
        case ValueKind::Int: return Variant(std::strtoll(v, nullptr, 10));
        case ValueKind::Double: {
            double d = 0;
            os::ParseDouble(v, d);
            return Variant(d);
        }
        case ValueKind::Currency: {
            auto m = Money::parse(v);
            if (!m) throw DbError(std::string("Numeric value out of range for an amount: ") + v, "22003");
            return Variant(*m);
        }
        case ValueKind::DateTime:
            if (auto d = DateTime::parseIso(v)) return Variant(*d);
            return Variant(std::string(v));
        default: return Variant(std::string(v, static_cast<std::size_t>(PQgetlength(r, row, col))));
    }
}

// The SQLSTATE of a failed connection attempt (libpq gives none): whether the data source
// refused the login or does not exist, is full, or did not answer.
std::string ConnectFailureState(const std::string& msg) {
    auto has = [&](const char* part) { return msg.find(part) != std::string::npos; };
    if (has("password authentication failed") || has("authentication failed")) return sqlstate::kInvalidPassword;
    if (has("no pg_hba.conf entry") || (has("role \"") && has("does not exist")) || has("no password supplied"))
        return sqlstate::kInvalidAuthorization;
    if (has("database \"") && has("does not exist")) return sqlstate::kNoSuchDatabase;
    if (has("too many clients") || has("too many connections") || has("remaining connection slots"))
        return sqlstate::kTooManyConnections;
    return sqlstate::kCannotConnect;
}

// The names behind result columns, for every connection of the process (see tableNames),
// by connection parameters and table number.
struct NameCache {
    std::mutex mu;
    std::map<std::pair<std::string, Oid>, std::shared_ptr<const PgConnection::TableNames>> tables;
};
NameCache& Names() {
    static NameCache cache;
    return cache;
}

// A statement of this process that may rename what the names cache holds.
bool ChangesSchema(const char* tag) { return TagIsOneOf(tag, {"CREATE", "ALTER", "DROP"}); }

// The first word of a statement, in capitals, as its command tag begins.
std::string HeadWord(const std::string& sql) {
    std::size_t i = sql.find_first_not_of(" \t\r\n(");
    if (i == std::string::npos) return {};
    std::string word;
    for (; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
    return word;
}

// A round trip to the server on the connection, told to the idle connections' pool: a user who
// waits for a connection in vain meanwhile learns whether the server answers at all.
template <class F>
PGresult* Asked(const std::string& poolKey, PGconn* conn, F&& ask) {
    pgpool::Asking asking(poolKey);
    PGresult* r = ask();
    if (PQstatus(conn) == CONNECTION_OK) asking.Answered();
    return r;
}

// A statement that only reads and may run again on a new connection when the first one turned
// out dead.
bool RepeatableRead(const std::string& sql) {
    return HeadWord(sql) == "SELECT" && LowerText(sql).find("for update") == std::string::npos;
}

}  // namespace

std::string NumberPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int n = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

PgConnection::PgConnection(const ConnectionParams& params) : Connection(Engine::Postgres), params_(params) {
    for (auto& [k, v] : params_) poolKey_ += k + '\x1f' + v + '\x1e';
    connect();
    open_ = true;
}

void PgConnection::connect() {
    conn_ = pgpool::Take(poolKey_, [this] {
        std::vector<const char*> keys, values;
        for (auto& [k, v] : params_) {
            keys.push_back(k.c_str());
            values.push_back(v.c_str());
        }
        keys.push_back("client_encoding");
        values.push_back("UTF8");
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* made = PQconnectdbParams(keys.data(), values.data(), 0);
        if (made && PQstatus(made) == CONNECTION_OK) {
            bool silent = false;
            PQclear(pgpool::ExecWithin(made, "SET client_min_messages = warning", 0, nullptr, pgpool::QuestionLimit(),
                                       silent));
            if (silent) {
                PQfinish(made);  // not the pool's yet
                throw DbError("The database server did not answer a new connection's settings",
                              sqlstate::kCannotConnect);
            }
        }
        return made;
    });
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        drop();
        fail("Cannot connect to the database server: " + msg, ConnectFailureState(msg));
    }
}

PgConnection::~PgConnection() { close(); }

void PgConnection::close() {
    giveBack();
    open_ = false;
}

void PgConnection::drop() {
    pgpool::Finish(conn_);
    conn_ = nullptr;
}

void PgConnection::giveBack() {
    pgpool::Give(poolKey_, conn_);
    conn_ = nullptr;
}

bool PgConnection::releaseHandle(std::chrono::steady_clock::duration unusedFor) {
    if (!conn_ || inTransaction()) return false;
    if (std::chrono::steady_clock::now() - lastUse_ < unusedFor) return false;
    giveBack();
    return true;
}

bool PgConnection::serverGone() { return pgpool::ServerGone(conn_); }

void PgConnection::ready() {
    lastUse_ = std::chrono::steady_clock::now();
    if (inTransaction()) {
        if (!conn_) fail("The connection to the database server was lost", sqlstate::kConnectionLost);
        return;
    }
    if (conn_ && serverGone()) drop();
    if (!conn_) connect();
}

PGresult* PgConnection::run(const std::string& sql, const std::vector<Variant>* params) {
    ready();
    try {
        return send(sql, params);
    } catch (const DbError& e) {
        if (e.sqlState() != sqlstate::kConnectionLost || inTransaction()) throw;
        // The connection was found alive just before: a write outside a transaction commits by
        // itself, and the server may have run and committed it before the answer was lost.
        if (IsWriteTag(HeadWord(sql).c_str())) outcomeUnknown("the statement", e);
        // The server may have gone between the look at the connection and the statement: a
        // read outside a transaction runs again on a new connection.
        if (!RepeatableRead(sql)) throw;
    }
    connect();
    return send(sql, params);
}

PGresult* PgConnection::send(const std::string& sql, const std::vector<Variant>* params) {
    PGresult* r;
    if (!params) {
        r = Asked(poolKey_, conn_, [&] { return PQexec(conn_, sql.c_str()); });
    } else {
        std::vector<std::string> texts;
        std::vector<const char*> values;
        texts.reserve(params->size());
        for (const auto& v : *params)
            texts.push_back(v.type() == VariantType::Bool ? (v.toBool() ? "1" : "0") : v.toString());
        for (std::size_t i = 0; i < params->size(); ++i)
            values.push_back((*params)[i].isNull() ? nullptr : texts[i].c_str());
        std::string numbered = NumberPlaceholders(sql);
        r = Asked(poolKey_, conn_, [&] {
            return PQexecParams(conn_, numbered.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0);
        });
    }
    auto status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
        if (IsWriteTag(PQcmdStatus(r))) countWrite();
        if (ChangesSchema(PQcmdStatus(r))) {
            std::lock_guard<std::mutex> lock(Names().mu);
            Names().tables.clear();
        }
        return r;
    }
    std::string msg = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                              ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)
                              : PQresultErrorMessage(r)
                        : PQerrorMessage(conn_);
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    PQclear(r);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (msg.empty()) msg = PQerrorMessage(conn_);
    if (PQstatus(conn_) == CONNECTION_BAD) {
        // Dead: a transaction on it is gone with it; the next statement outside one connects anew.
        drop();
        fail(msg, sqlstate::kConnectionLost);
    }
    fail(msg, state ? state : "HY000");
}

std::int64_t PgConnection::doExecute(const std::string& sql, const std::vector<Variant>* params) {
    // The transaction of a dead connection ended with it: there is nothing to roll back, and
    // no new connection is made for it.
    if (sql == "ROLLBACK" && !inTransaction() && (!conn_ || serverGone())) {
        drop();
        return 0;
    }
    Result r(run(sql, params));
    const char* n = PQcmdTuples(r.get());
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

PgConnection::TableNamesPtr PgConnection::tableNames(Oid table, int column) {
    NameCache& cache = Names();
    const auto key = std::make_pair(poolKey_, table);
    {
        std::lock_guard<std::mutex> lock(cache.mu);
        auto it = cache.tables.find(key);
        if (it != cache.tables.end() && it->second->columns.count(column)) return it->second;
    }
    std::vector<Variant> p{Variant(static_cast<long long>(table))};
    Result r(
        run("SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "WHERE c.oid = ? AND a.attnum > 0",
            &p));
    auto names = std::make_shared<TableNames>();
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        names->table = PQgetvalue(r.get(), i, 0);
        names->columns[std::atoi(PQgetvalue(r.get(), i, 1))] = PQgetvalue(r.get(), i, 2);
    }
    std::lock_guard<std::mutex> lock(cache.mu);
    return cache.tables[key] = std::move(names);
}

std::vector<ColumnInfo> PgConnection::columnsOf(const PGresult* res) {
    int nf = PQnfields(res);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(nf));
    for (int i = 0; i < nf; ++i) {
        auto& c = columns[i];
        c.name = PQfname(res, i);
        c.kind = KindOfOid(PQftype(res, i));
        c.declType = DeclaredTypeOf(PQftype(res, i), PQfmod(res, i));
        Oid table = PQftable(res, i);
        if (table != InvalidOid) {
            const TableNamesPtr names = tableNames(table, PQftablecol(res, i));
            c.baseTable = names->table;
            auto col = names->columns.find(PQftablecol(res, i));
            if (col != names->columns.end()) c.baseColumn = col->second;
        }
    }
    return columns;
}

std::vector<ColumnInfo> PgConnection::doDescribe(const std::string& sql) {
    ready();
    // The unnamed statement, prepared and described: the server plans it but reads no row.
    Result prepared(Asked(poolKey_, conn_, [&] { return PQprepare(conn_, "", sql.c_str(), 0, nullptr); }));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
        const char* m = PQresultErrorField(prepared.get(), PG_DIAG_MESSAGE_PRIMARY);
        const char* state = PQresultErrorField(prepared.get(), PG_DIAG_SQLSTATE);
        fail(m ? m : PQerrorMessage(conn_), state ? state : "HY000");
    }
    Result described(Asked(poolKey_, conn_, [&] { return PQdescribePrepared(conn_, ""); }));
    if (PQresultStatus(described.get()) != PGRES_COMMAND_OK) fail(PQerrorMessage(conn_), "HY000");
    return columnsOf(described.get());
}

std::vector<ColumnInfo> PgConnection::doEachRow(const std::string& sql, const RowVisitor& onRow) {
    Result r(run(sql, nullptr));
    const PGresult* res = r.get();
    std::vector<ColumnInfo> columns = columnsOf(res);
    int nf = PQnfields(res), nt = PQntuples(res);
    std::vector<Variant> cells;
    cells.reserve(columns.size());
    for (int row = 0; row < nt; ++row) {
        cells.clear();
        for (int i = 0; i < nf; ++i) cells.push_back(ReadCell(res, row, i, columns[i].kind));
        if (!onRow(cells)) break;
    }
    return columns;
}

ResultTable PgConnection::doQuery(const std::string& sql, const std::vector<Variant>* params) {
    Result r(run(sql, params));
    ResultTable rs;
    const PGresult* res = r.get();
    int nf = PQnfields(res), nt = PQntuples(res);
    rs.columns = columnsOf(res);
    rs.rows.reset(static_cast<std::size_t>(nf));
    for (int row = 0; row < nt; ++row) {
        auto& out = rs.rows.beginRow();
        for (int i = 0; i < nf; ++i) out.push_back(ReadCell(res, row, i, rs.columns[i].kind));
        rs.rows.endRow();
    }
    return rs;
}

void PgConnection::doCommit() {
    // The transaction's connection, never a new one (which would answer COMMIT for nothing).
    if (!conn_)
        fail("The connection to the database server was lost; the transaction was not committed",
             sqlstate::kConnectionLost);
    Result r;
    try {
        r.reset(send("COMMIT", nullptr));
    } catch (const DbError& e) {
        // The server may have stored the transaction before the connection went: nobody can
        // say here whether it did.
        if (e.sqlState() != sqlstate::kConnectionLost) throw;
        outcomeUnknown("the COMMIT", e);
    }
    std::string status = PQcmdStatus(r.get());
    if (status != "COMMIT") fail("The transaction was not committed (the server answered " + status + ")", "40000");
}

void PgConnection::outcomeUnknown(const std::string& what, const DbError& lost) {
    fail("The connection was lost during " + what + "; it may have been committed: " + lost.what(),
         sqlstate::kCommitOutcomeUnknown);
}

std::vector<std::string> PgConnection::tables() {
    // Tables visible without a schema name (temporary ones included), system schemas left out.
    auto rs = query(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid) "
        "AND n.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY c.relname");
    std::vector<std::string> out;
    for (auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

std::vector<std::string> PgConnection::columns(const std::string& table) {
    auto rs = query(
        "SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "WHERE lower(c.relname) = lower(?) AND pg_table_is_visible(c.oid) AND a.attnum > 0 "
        "AND NOT a.attisdropped ORDER BY a.attnum",
        {Variant(table)});
    std::vector<std::string> out;
    for (auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

std::vector<std::string> PgConnection::primaryKey(const std::string& table) {
    auto rs = query(
        "SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE i.indisprimary AND lower(c.relname) = lower(?) AND pg_table_is_visible(c.oid) ORDER BY k.ord",
        {Variant(table)});
    std::vector<std::string> out;
    for (auto& r : rs.rows) out.push_back(r[0].toString());
    return out;
}

std::unique_ptr<Connection> Connection::openPostgres(const ConnectionParams& params) {
    return std::make_unique<PgConnection>(params);
}

}  // namespace db
