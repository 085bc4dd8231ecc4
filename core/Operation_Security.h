#pragma once
// The operation-security object the account store owns on the same connection; the store
// reports its error text after reading a user's Features.
#include <string>

class Tx11AdoConnection;

class TOperationSecurity {
public:
    explicit TOperationSecurity(Tx11AdoConnection* Conn1) : Conn(Conn1) {}

    Tx11AdoConnection* Conn;  // not owned
    std::string ErrorMsg;
};
