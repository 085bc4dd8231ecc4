/*
 * Checks password hashing: Argon2id strings that never hold the password, a fresh salt per hash,
 * exact matching of the whole password, and rejection of anything stored that is not a valid hash.
 */
#include "platform/os/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PasswordHash, VerifiesOnlyTheSamePasswordAndSaltsEachHash) {
    const std::string hash = os::HashPassword("admin");
    EXPECT_TRUE(os::IsPasswordHash(hash));
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("admin"), std::string::npos);
    EXPECT_NE(os::HashPassword("admin"), hash);  // a new salt each time
    EXPECT_TRUE(os::VerifyPassword(hash, "admin"));

    const std::string arabic = os::HashPassword("كلمة سر");
    // A NUL inside the password must count: the hash of these three bytes must not verify for "a"
    // alone.
    const std::string withNul = os::HashPassword(std::string("a\0b", 3));
    struct Case {
        const std::string& stored;
        std::string password;
        bool ok;
    } cases[] = {
        {hash, "Admin", false},    {hash, "admin ", false}, {hash, "", false},
        {arabic, "كلمة سر", true}, {arabic, "كلمة", false}, {withNul, std::string("a\0b", 3), true},
        {withNul, "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(os::VerifyPassword(c.stored, c.password), c.ok) << c.password;
}

TEST(PasswordHash, AnythingElseStoredIsNoHashAndVerifiesNothing) {
    const std::string hash = os::HashPassword("admin");
    // Empty text, plain text, a bare prefix, a hash with a changed tail and one with extra
    // characters appended: none verifies, even against an empty password.
    for (const std::string stored :
         {std::string(), std::string("BGEGNGJGOG"), std::string("admin"), std::string("$argon2id$"),
          hash.substr(0, hash.size() - 4) + "AAAA", hash + std::string(200, 'A')}) {
        EXPECT_FALSE(os::VerifyPassword(stored, "admin")) << stored;
        EXPECT_FALSE(os::VerifyPassword(stored, "")) << stored;
    }
    EXPECT_FALSE(os::IsPasswordHash("BGEGNGJGOG"));
}

// The server's own cost is Argon2id's advised floor for logins (19 MiB, two passes); test runs
// use the smallest.
TEST(PasswordHash, TheServerCostIsTheInteractiveOne) {
    os::SetPasswordHashCost(os::PasswordHashCost::Interactive);
    const std::string hash = os::HashPassword("admin");
    // The cost is set back before any expectation, so later tests keep hashing at the cheap
    // setting.
    os::SetPasswordHashCost(os::PasswordHashCost::Minimal);
    EXPECT_NE(hash.find("$m=19456,t=2,p=1$"), std::string::npos) << hash;
    EXPECT_TRUE(os::VerifyPassword(hash, "admin"));
}

}  // namespace
