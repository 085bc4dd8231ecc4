#pragma once
// Standard Base64 over the UTF-8 bytes of a text.
#include <string>
#include <string_view>

std::string Base64Encode(std::string_view text);
// Throws std::invalid_argument("Base64: Incorrect string format") when the length is not a
// multiple of 4. Characters outside the alphabet count as 63, as the stored data expects.
std::string Base64Decode(std::string_view text);
