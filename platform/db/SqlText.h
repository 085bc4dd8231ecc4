#pragma once
// Reading SQL text: one tokenizer (quoted text, comments, words, parentheses) and the few
// questions asked of a statement's text with it.
#include <cstddef>
#include <string>
#include <string_view>

namespace db {

enum class SqlTokenKind {
    Blank,      // spaces, tabs and line breaks
    Comment,    // -- to the end of the line (the line break not included), /* ... */
    Quoted,     // '...', "..." (a doubled quote is part of it), $tag$ ... $tag$
    Word,       // a name, keyword or number; a dot joins its parts (t.Name, 1.5)
    Open,       // (
    Close,      // )
    Semicolon,  // ;
    Other,      // any other character
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Other;
    std::string_view text;
    std::size_t at = 0;  // offset in the text read

    std::size_t end() const { return at + text.size(); }
    // Neither blank nor a comment.
    bool significant() const { return kind != SqlTokenKind::Blank && kind != SqlTokenKind::Comment; }
    bool isWord(std::string_view w) const;  // ignoring case
};

// Reads a text token by token; quoted text or a comment left open runs to the end.
class SqlTokenizer {
public:
    explicit SqlTokenizer(std::string_view sql) : sql_(sql) {}
    bool next(SqlToken& token);

private:
    std::string_view sql_;
    std::size_t at_ = 0;
};

// True when the text holds nothing to run: blanks, comments and semicolons only.
bool HoldsNoStatement(std::string_view sql);

// The statement as it can stand inside FROM ( ... ): without the blanks, comments and
// semicolons that close it; empty when the text holds more than one statement.
std::string SubqueryBody(std::string_view sql);

// The statement without its closing ORDER BY (which changes no count or sum, and costs a
// sort); as it is when anything but the order follows it (LIMIT, OFFSET ...).
std::string WithoutOrder(std::string_view sql);

// The name of the first table after the statement's own FROM, without its schema and quotes
// ("" when none).
std::string BaseTableOf(std::string_view select);

}  // namespace db
