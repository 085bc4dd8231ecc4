/*
 * Builds the SQL text pieces shared by both engines. Quoting doubles the enclosing mark, Like
 * patterns get a backslash escape, and the operators and casts are picked by comparing the engine
 * with Postgres.
 */
#include "platform/db/Dialect.h"

namespace db {

namespace {

// text between two marks, every mark inside doubled
std::string Enclosed(std::string_view text, char mark) {
    // The reserve covers the two marks only, so each doubled mark makes the string grow past it.
    // For example, O'Neil becomes 'O''Neil'.
    std::string out;
    out.reserve(text.size() + 2);
    out += mark;
    for (char c : text) {
        if (c == mark) out += mark;
        out += c;
    }
    out += mark;
    return out;
}

}  // namespace

std::string quote(std::string_view text) { return Enclosed(text, '\''); }

std::string quotedName(std::string_view name) { return Enclosed(name, '"'); }

std::string likeText(std::string_view typed) {
    std::string pattern;
    pattern.reserve(typed.size() + 2);
    for (char c : typed) {
        if (c == '*') {
            pattern += '%';
            continue;
        }
        // Escaping makes "%", "_" and "\" match literally. For example, typed a*_b becomes 'a%\_b'
        // ESCAPE '\'.
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return quote(pattern) + " ESCAPE '\\'";
}

std::string likeOperator(Engine engine) { return engine == Engine::Postgres ? "ILIKE" : "LIKE"; }

std::string likeCondition(Engine engine, std::string_view expr, std::string_view typed) {
    return std::string(expr) + " " + likeOperator(engine) + " " + likeText(typed);
}

std::string castText(Engine engine, std::string_view expr, int n) {
    if (engine == Engine::Postgres) return "CAST(" + std::string(expr) + " AS varchar(" + std::to_string(n) + "))";
    return "CAST(" + std::string(expr) + " AS TEXT)";
}

// A negative count becomes LIMIT 0.
std::string limit(int n) { return " LIMIT " + std::to_string(n < 0 ? 0 : n); }

std::string moneyLiteral(Money m) { return m.toString(); }

}  // namespace db
