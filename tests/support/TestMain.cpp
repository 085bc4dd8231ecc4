#include <gtest/gtest.h>

#include <clocale>

#include "platform/db/SqliteConnection.h"
#include "platform/os/PasswordHash.h"

int main(int argc, char** argv) {
    db::InitSqliteLibrary();  // before any other use of the library, as at start-up
    // Tests run under a locale whose decimal separator is not "." when the machine has
    // one, so that any locale-dependent number text shows up as a failure.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
    // Stored passwords are hashed at the smallest cost: tests make and check thousands.
    os::SetPasswordHashCost(os::PasswordHashCost::Minimal);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
