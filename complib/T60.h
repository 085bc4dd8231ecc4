#pragma once
// The second library unit's text helpers (its message boxes are in T60_Msg.h).
#include <string>
#include <string_view>

// Like ExtractWord, but every leading delimiter is removed first.
std::string ExtractToken(std::string& text, std::string_view delimiters);
// The same count as WordCount.
int CountTokens(std::string_view text, std::string_view delimiters);
// The twin of IsBlank.
bool IsBlankText(std::string_view text);
