/*
 * Splits SQL text into tokens and uses them to answer questions about a statement.
 * SqlTokenizer::next reads one token from its offset and moves past it. Each helper reads the
 * tokens once from the start and skips blanks and comments where only significant tokens count.
 * They track parenthesis depth, so words inside a subquery do not match.
 */
#include "platform/db/SqlText.h"

#include <cctype>

#include "platform/db/Variant.h"

namespace db {
namespace {

// Dots and bytes from 0x80 up are word characters, so t.Name, 1.5 or a non-ASCII name stays one
// Word.
bool WordPart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || u >= 0x80;
}

// The length of the tag that opens dollar-quoted text at sql[at] ("$$", "$body$"); 0 when
// none opens there ($1 is a parameter).
std::size_t DollarTag(std::string_view sql, std::size_t at) {
    std::size_t i = at + 1;
    if (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) return 0;
    while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_')) ++i;
    // Only a second dollar closes the tag: for "$body$x" with at 0, i stops at 5 and the length is
    // 6; "$$" gives 2.
    return i < sql.size() && sql[i] == '$' ? i + 1 - at : 0;
}

}  // namespace

bool SqlToken::isWord(std::string_view w) const { return kind == SqlTokenKind::Word && SameText(text, w); }

bool SqlTokenizer::next(SqlToken& token) {
    const std::string_view s = sql_;
    std::size_t i = at_;
    // Returns false at the end; otherwise the first character picks the kind and i moves to the
    // token's end.
    if (i >= s.size()) return false;
    const char c = s[i];
    SqlTokenKind kind = SqlTokenKind::Other;
    if (std::isspace(static_cast<unsigned char>(c))) {
        kind = SqlTokenKind::Blank;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        kind = SqlTokenKind::Comment;
        // The line break is left for the next token, a Blank.
        i = s.find('\n', i);
        if (i == std::string_view::npos) i = s.size();
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        kind = SqlTokenKind::Comment;
        i = s.find("*/", i + 2);
        i = i == std::string_view::npos ? s.size() : i + 2;
    } else if (c == '\'' || c == '"') {
        kind = SqlTokenKind::Quoted;
        for (++i; i < s.size(); ++i)
            if (s[i] == c) {
                // Stepping over the second quote of a pair keeps it from closing the text.
                if (i + 1 < s.size() && s[i + 1] == c) ++i;
                else break;
            }
        // Moves past the closing quote; an unclosed quote leaves i at the end.
        i = i < s.size() ? i + 1 : s.size();
    } else if (std::size_t tag = c == '$' ? DollarTag(s, i) : 0) {
        kind = SqlTokenKind::Quoted;
        // Looks for the same tag after the opening one, so in $$a;b$$ the semicolon stays inside
        // one Quoted token.
        i = s.find(s.substr(i, tag), i + tag);
        i = i == std::string_view::npos ? s.size() : i + tag;
    } else if (WordPart(c)) {
        kind = SqlTokenKind::Word;
        while (i < s.size() && WordPart(s[i])) ++i;
    } else {
        kind = c == '('   ? SqlTokenKind::Open
               : c == ')' ? SqlTokenKind::Close
               : c == ';' ? SqlTokenKind::Semicolon
                          : SqlTokenKind::Other;
        ++i;
    }
    // The token views the tokenizer's text and is valid only while that text lives.
    token = SqlToken{kind, s.substr(at_, i - at_), at_};
    at_ = i;
    return true;
}

bool HoldsNoStatement(std::string_view sql) {
    SqlTokenizer tokens(sql);
    for (SqlToken t; tokens.next(t);)
        if (t.significant() && t.kind != SqlTokenKind::Semicolon) return false;
    return true;
}

std::string SubqueryBody(std::string_view sql) {
    std::size_t end = 0;
    bool closed = false;  // a semicolon came after the statement
    SqlTokenizer tokens(sql);
    for (SqlToken t; tokens.next(t);) {
        if (!t.significant()) continue;
        if (t.kind == SqlTokenKind::Semicolon) {
            closed = true;
            continue;
        }
        // A significant token after a semicolon means a second statement.
        if (closed) return {};
        end = t.end();
    }
    // Leading text is kept and the cut falls after the last significant token: "SELECT 1; -- x"
    // gives "SELECT 1".
    return std::string(sql.substr(0, end));
}

std::string WithoutOrder(std::string_view sql) {
    int depth = 0;
    std::size_t order = std::string_view::npos;      // where the text is cut
    std::size_t lastEnd = 0;                         // the end of the last significant token
    std::size_t orderWord = std::string_view::npos;  // the cut when the last word was ORDER
    SqlTokenizer tokens(sql);
    for (SqlToken t; tokens.next(t);) {
        if (!t.significant()) continue;
        const std::size_t before = lastEnd;
        lastEnd = t.end();
        // orderWord lasts for one significant token, so BY must come right after ORDER.
        const std::size_t afterOrder = orderWord;
        orderWord = std::string_view::npos;
        if (t.kind == SqlTokenKind::Open) ++depth;
        else if (t.kind == SqlTokenKind::Close) --depth;
        // Only depth-0 words count, so an ORDER BY inside parentheses is kept.
        if (depth != 0 || t.kind != SqlTokenKind::Word) continue;
        // The cut is the end of the token before ORDER: "SELECT a FROM t ORDER BY a" cuts at 15,
        // after t. LIMIT, OFFSET, FETCH or FOR after the cut returns the text whole.
        if (afterOrder != std::string_view::npos && t.isWord("by")) order = afterOrder;
        else if (t.isWord("order")) orderWord = before;
        else if (order != std::string_view::npos &&
                 (t.isWord("limit") || t.isWord("offset") || t.isWord("fetch") || t.isWord("for")))
            return std::string(sql);
    }
    return std::string(sql.substr(0, order == std::string_view::npos ? sql.size() : order));
}

std::string BaseTableOf(std::string_view select) {
    int depth = 0;
    bool afterFrom = false, started = false, bracket = false;
    std::string part;  // the last part of the dotted name read so far
    SqlTokenizer tokens(select);
    for (SqlToken t; tokens.next(t);) {
        // Until a depth-0 FROM, tokens only move the depth.
        if (!afterFrom) {
            if (t.kind == SqlTokenKind::Open) ++depth;
            else if (t.kind == SqlTokenKind::Close) --depth;
            else afterFrom = depth == 0 && t.isWord("from");
            continue;
        }
        // Inside [ ... ] each token joins the name as it stands, dots included.
        if (bracket) {
            if (t.text == "]") bracket = false;
            else part += t.text;
            continue;
        }
        // Once the name has started, a blank or any other token ends it.
        if (!started && !t.significant()) continue;
        started = true;
        if (t.kind == SqlTokenKind::Word) {
            for (char c : t.text) {
                // A dot drops the parts read so far: main.Orders and "main"."Orders" both give
                // Orders.
                if (c == '.') part.clear();
                else part += c;
            }
        } else if (t.kind == SqlTokenKind::Quoted && t.text[0] == '"') {
            // An unclosed quote has only its opening quote removed.
            const bool closed = t.text.size() > 1 && t.text.back() == '"';
            const std::string_view inside = t.text.substr(1, t.text.size() - (closed ? 2 : 1));
            for (std::size_t i = 0; i < inside.size(); ++i) {
                part += inside[i];
                // A doubled quote yields one: "a""b" gives a"b.
                if (inside[i] == '"') ++i;
            }
        } else if (t.text == "[") {
            bracket = true;
        } else {
            break;
        }
    }
    return part;
}

}  // namespace db
