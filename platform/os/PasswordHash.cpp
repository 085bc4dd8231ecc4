#include "platform/os/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace os {

namespace {

std::atomic<PasswordHashCost> g_cost{PasswordHashCost::Interactive};

void InitSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("the password hash library could not start");
    });
}

// Each running hash holds its memory cost; a crowd of logins must not hold it all at once.
std::counting_semaphore<>& HashSlots() {
    static std::counting_semaphore<> slots(std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency() / 2, 2, 8));
    return slots;
}

struct SlotGuard {
    SlotGuard() { HashSlots().acquire(); }
    ~SlotGuard() { HashSlots().release(); }
};

}  // namespace

void SetPasswordHashCost(PasswordHashCost Cost) { g_cost = Cost; }

std::string HashPassword(std::string_view Password) {
    InitSodium();
    const bool minimal = g_cost == PasswordHashCost::Minimal;
    // Argon2id's commonly advised floor for logins (19 MiB, two passes): a login rush of a
    // large room stays within a second, and a stolen file still costs a guesser the memory
    // and time of each try.
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : 2;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : size_t(19) << 20;
    char out[crypto_pwhash_STRBYTES];
    SlotGuard slot;
    if (crypto_pwhash_str_alg(out, Password.data(), Password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("the password could not be hashed (out of memory)");
    return out;
}

bool IsPasswordHash(std::string_view Stored) {
    return Stored.starts_with(crypto_pwhash_argon2id_STRPREFIX) || Stored.starts_with(crypto_pwhash_argon2i_STRPREFIX);
}

bool VerifyPassword(std::string_view Stored, std::string_view Password) {
    if (!IsPasswordHash(Stored) || Stored.size() >= crypto_pwhash_STRBYTES) return false;
    InitSodium();
    const std::string text(Stored);  // the library reads a NUL-terminated text
    SlotGuard slot;
    return crypto_pwhash_str_verify(text.c_str(), Password.data(), Password.size()) == 0;
}

}  // namespace os
