/*
 * Standard padded Base64 over raw bytes. The encoder packs each run of up to three bytes into a
 * 24-bit group and emits four alphabet characters, padding with "=". The decoder reverses it four
 * characters at a time and checks padding only in the final quartet to know how many bytes it
 * carries.
 */
#include "complib/T11_Base64.h"

#include <stdexcept>

namespace {
// A character's position is its 6-bit value; ValueOf is the inverse mapping.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    // "=" and every other unlisted character land here as 63.
    return 63;
}
}  // namespace

std::string Base64Encode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    for (size_t i = 0; i < text.size(); i += 3) {
        // 3 for every full chunk, 1 or 2 for a short last chunk.
        size_t n = text.size() - i < 3 ? text.size() - i : 3;
        unsigned group = 0;
        // Missing bytes count as zero, e.g. "M" (0x4D) gives 0x4D0000, which encodes as "TQ==".
        for (size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? static_cast<unsigned char>(text[i + k]) : 0u);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw std::invalid_argument("Base64: Incorrect string format");
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned group = 0;
        for (size_t k = 0; k < 4; ++k) group = (group << 6) | ValueOf(text[i + k]);
        size_t bytes = 3;
        // The 63s that "=" contributes sit only in bits that the dropped bytes would have held.
        if (i + 4 == text.size()) {
            if (text[i + 2] == '=') bytes = 1;
            else if (text[i + 3] == '=') bytes = 2;
        }
        out += static_cast<char>((group >> 16) & 0xFF);
        if (bytes > 1) out += static_cast<char>((group >> 8) & 0xFF);
        if (bytes > 2) out += static_cast<char>(group & 0xFF);
    }
    return out;
}
