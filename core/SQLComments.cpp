/*
 * Removes block comments first, then line comments, from an SQL script text.
 */
#include "core/SQLComments.h"

std::string StripSQLComments(std::string script) {
    for (;;) {
        auto open = script.find("/*");
        if (open == std::string::npos) break;
        auto close = script.find("*/", open + 2);
        if (close == std::string::npos) break;
        script.erase(open, close + 2 - open);
    }
    for (size_t i = 0; i + 1 < script.size(); ++i) {
        if (script[i] != '/' || script[i + 1] != '/') continue;
        auto end = script.find_first_of("\r\n", i);
        // Without a following line break, the comment runs to the end of the script.
        script.erase(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return script;
}
