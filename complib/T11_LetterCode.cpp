/*
 * Converts text to and from the two-letter code by way of UTF-16 code units.
 */
#include "complib/T11_LetterCode.h"

#include "platform/os/Utf16.h"

std::string EncodeLetterText(std::string_view text) {
    std::u16string units = os::Utf8ToUtf16(text);
    // Units above 255 give characters beyond "P", possibly outside ASCII.
    std::u16string out;
    for (char16_t c : units) {
        // The low nibble comes first: 'A' (65) gives 'A'+1 and 'A'+4, the text "BE".
        out += static_cast<char16_t>(65 + c % 16);
        out += static_cast<char16_t>(65 + c / 16);
    }
    return os::Utf16ToUtf8(out);
}

std::string DecodeLetterText(std::string_view encoded) {
    std::u16string units = os::Utf8ToUtf16(encoded);
    std::u16string out;
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
        // Reverses a pair: "BE" gives (66-65) + (69-65)*16 = 65; characters below 'A' make the
        // code negative.
        long code = (static_cast<long>(units[i]) - 65) + (static_cast<long>(units[i + 1]) - 65) * 16;
        out += (code < 0 || code > 0xFFFF) ? char16_t(0xFFFD) : static_cast<char16_t>(code);
    }
    return os::Utf16ToUtf8(out);
}
