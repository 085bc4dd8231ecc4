#pragma once
// The error of the data layer: an engine's or a field's message, with the SQLSTATE when the
// engine gave one (SQLite errors are mapped to the nearest standard class).
#include <stdexcept>
#include <string>

namespace db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

}  // namespace db
