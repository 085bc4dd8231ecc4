/*
 * Walks the SQL tokenizer and cuts at each semicolon token, so a semicolon inside quoted text or a
 * comment never splits a statement.
 */
#include "platform/db/ScriptSplit.h"

#include "platform/db/SqlText.h"
#include "platform/os/Text.h"

namespace db {

std::vector<std::string> SplitScript(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::string st = os::Trim(s.substr(start, end - start));
        if (!st.empty()) out.push_back(std::move(st));
    };
    SqlTokenizer tokens(s);
    for (SqlToken t; tokens.next(t);)
        if (t.kind == SqlTokenKind::Semicolon) {
            flush(t.at);
            start = t.end();
        }
    // Text after the last semicolon is a statement too.
    flush(s.size());
    return out;
}

}  // namespace db
