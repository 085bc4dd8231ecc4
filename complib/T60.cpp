/*
 * Thin wrappers over the T11 text helpers. ExtractToken erases every leading delimiter from the
 * caller's own string before the word is taken.
 */
#include "complib/T60.h"

#include "complib/T11_Text.h"

std::string ExtractToken(std::string& text, std::string_view delimiters) {
    size_t skip = 0;
    while (skip < text.size() && IsWordDelimiter(text[skip], delimiters)) ++skip;
    text.erase(0, skip);
    return ExtractWord(text, delimiters);
}

int CountTokens(std::string_view text, std::string_view delimiters) { return WordCount(text, delimiters); }

bool IsBlankText(std::string_view text) { return IsBlank(text); }
