/*
 * Makes random GUID-style hex names and uses them to create new empty files that no concurrent
 * caller can also claim.
 */
#include "platform/os/TempNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/os/Paths.h"

namespace os {

std::string NewGuidHex() {
    // Each thread has its own generator, seeded once from random_device, so threads never share or
    // lock generator state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    unsigned char bytes[16];
    // Two 64-bit draws fill the 16 bytes, lowest byte of each word first.
    for (int i = 0; i < 16; i += 8) {
        auto word = generator();
        for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    bytes[7] = static_cast<unsigned char>((bytes[7] & 0x0F) | 0x40);  // version 4 (in memory order)
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix, const std::string& extension) {
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Only the first 16 hex digits (bytes 0 to 7) are used. Digit 14 is always "4" because of
        // the version bits set in byte 7.
        std::string path = JoinPath(folder, prefix + NewGuidHex().substr(0, 16) + extension);
        // O_EXCL makes the create fail with EEXIST when the name already exists, so a successful
        // open claims the name atomically.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        lastError = errno;
        // Only a name collision leads to another try. After 100 collisions the exception carries
        // EEXIST.
        if (lastError != EEXIST) break;
    }
    throw std::system_error(lastError, std::generic_category(), "cannot create a temporary file in \"" + folder + "\"");
}

}  // namespace os
