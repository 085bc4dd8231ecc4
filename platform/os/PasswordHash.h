#pragma once
// Stored passwords: a salted, deliberately slow hash (Argon2id) kept as one text that names
// its scheme and carries its salt and costs ("$argon2id$v=19$m=...,t=...,p=1$salt$hash").
// A hash takes about 19 MiB for a moment, so only a few are computed at once; the rest wait
// their turn.
#include <string>
#include <string_view>

namespace os {

enum class PasswordHashCost {
    Interactive,  // the server's: 19 MiB and two passes, about 12 ms per hash on this kind of machine
    Minimal,      // the smallest the scheme allows; for test runs, which hash thousands
};

// The cost of hashes made from now on (verification reads the cost from the stored text).
void SetPasswordHashCost(PasswordHashCost Cost);

// The stored form of Password. Throws std::runtime_error when the hash cannot be computed
// (memory short).
std::string HashPassword(std::string_view Password);
// Whether Stored is a text made by HashPassword (as opposed to an older stored form).
bool IsPasswordHash(std::string_view Stored);
// Whether Password is the one Stored was made from; false for anything that is not a hash.
bool VerifyPassword(std::string_view Stored, std::string_view Password);

}  // namespace os
