#pragma once
// Accounts on a fresh schema database (both engines) with the account store bound to it.
#include <memory>

#include "complib/T11_AdoDB.h"
#include "complib/T11_LetterCode.h"
#include "core/SchemaScript.h"
#include "core/User_Security.h"
#include "tests/core/SchemaFixture.h"

namespace schematest {

// A schema database with one group (1) and its users: 2 "admin"/"admin" with every
// flag, 3 "Sara"/"Pa55" with two rights rows, 4 "O'Neil" without a password.
class UserSecurityTest : public schematest::SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped()) return;
        static const bool catalogued = (RegisterSchemaCatalog(), true);  // as the program does at start
        (void)catalogued;
        auto& c = *conn;
        c.execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (1, 0, 'Cashiers', 4095)");
        c.execute(
            "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (2, 1, 'admin', ?, 63)",
            {EncodeLetterText("admin")});
        c.execute(
            "INSERT INTO secUsers (User_id, Parent_id, User_name, User_pass, Features) VALUES (3, 1, 'Sara', ?, 20)",
            {EncodeLetterText("Pa55")});
        c.execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (4, 1, 'O''Neil', 0)");
        c.execute("INSERT INTO secUsersList (User_id, Sec_ID, Sec_name, Features) VALUES (3, 1, 'Cash_Book', 1)");
        c.execute("INSERT INTO secUsersList (User_id, Sec_ID, Sec_name, Features) VALUES (3, 2, 'Bills_List', 13)");
        ado.Adopt(std::move(conn));
        sec = std::make_unique<TUserSecurity>(&ado);
    }
    int Count(const std::string& sql) { return ado.Connection()->queryValue(sql).toInt(); }

    Tx11AdoConnection ado;
    std::unique_ptr<TUserSecurity> sec;
};

}  // namespace schematest
