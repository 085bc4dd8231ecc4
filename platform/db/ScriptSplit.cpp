#include "platform/db/ScriptSplit.h"

namespace db {
namespace {

std::string Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::vector<std::string> SplitScript(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0, i = 0;
    auto flush = [&](std::size_t end) {
        std::string st = Trim(s.substr(start, end - start));
        if (!st.empty()) out.push_back(std::move(st));
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside quoted text is part of the text.
            for (++i; i < s.size(); ++i)
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) ++i;
                    else break;
                }
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? s.size() : e + 2;
        } else if (c == ';') {
            flush(i);
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < s.size()) flush(s.size());
    return out;
}

}  // namespace db
