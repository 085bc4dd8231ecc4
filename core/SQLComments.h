#pragma once
#include <string>

// Removes block comments ("/*" through the next "*/") and line comments (from "//" up to,
// not including, the line break) from a script. Quotes are not treated specially; "--"
// comments stay (both engines accept them).
std::string StripSQLComments(std::string script);
