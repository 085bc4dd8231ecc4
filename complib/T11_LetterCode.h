#pragma once
// The two-letter code in which passwords are stored (user passwords, the database
// password in the ini files). Each UTF-16 code unit c becomes the characters
// 'A' + c % 16 and 'A' + c / 16; it is a reversible encoding, not a protection.
#include <string>
#include <string_view>

std::string EncodeLetterText(std::string_view text);
// Reads pairs from the start; a last odd character is ignored, and a pair that gives no
// valid code unit (or a lone surrogate) becomes U+FFFD.
std::string DecodeLetterText(std::string_view encoded);
