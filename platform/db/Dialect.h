#pragma once
// The few helpers that let code compose SQL once for both engines. Every piece of text a
// user typed reaches SQL only through quote/likeText or a bound parameter.
#include <string>
#include <string_view>

#include "platform/db/Connection.h"
#include "platform/db/Money.h"

namespace db {

// 'text' with every apostrophe doubled.
std::string quote(std::string_view text);
// "name" with every double quote doubled: a table or column name kept exactly as given.
std::string quotedName(std::string_view name);
// A Like pattern of text a user typed: "*" is the wildcard (any text, "%"); every other
// character, "%", "_" and "\" included, matches itself. Quoted, with the ESCAPE clause that
// makes both engines read the escapes alike. Code that wants a wildcard writes "*" too.
std::string likeText(std::string_view typed);
// The case-insensitive Like operator: LIKE on SQLite (NOCASE text), ILIKE on PostgreSQL.
std::string likeOperator(Engine engine);
// expr LIKE/ILIKE 'pattern' ESCAPE .. with the typed pattern converted by likeText.
std::string likeCondition(Engine engine, std::string_view expr, std::string_view typed);
// A number expression as text of at most n characters (for Like on numbers, and for
// comparing text keys with numbers).
std::string castText(Engine engine, std::string_view expr, int n);
// " LIMIT n", in place of "Top n".
std::string limit(int n);
// An amount as a plain decimal number with a point ("12.5", "-3").
std::string moneyLiteral(Money m);

}  // namespace db
