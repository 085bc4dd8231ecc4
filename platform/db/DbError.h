#pragma once
// The error of the data layer: an engine's or the layer's own message, with the SQLSTATE when
// the engine gave one (SQLite errors are mapped to the nearest standard class). Such a text is
// for the log; a user reads the project's text for it (DbMessages.h). Only a ValueRefused
// carries a text written for users.
#include <stdexcept>
#include <string>

namespace db {

// SQLSTATEs the data layer gives its own failures, beside the engines' own.
namespace sqlstate {
inline constexpr const char* kCannotConnect = "08001";   // the data source refused or did not answer
inline constexpr const char* kConnectionLost = "08006";  // the connection died while in use
// The connection died while the server was answering the COMMIT: the transaction may have been
// stored or not, and only reading again tells which.
inline constexpr const char* kCommitOutcomeUnknown = "08007";
inline constexpr const char* kTooManyConnections = "53300";
inline constexpr const char* kInvalidPassword = "28P01";
inline constexpr const char* kInvalidAuthorization = "28000";
inline constexpr const char* kNoSuchDatabase = "3D000";
inline constexpr const char* kUniqueViolation = "23505";
inline constexpr const char* kDiskFull = "53100";  // nothing of the statement was written
// The commit is stored and every session sees it, but the disk reported an error while the
// log was flushed: it is not known to survive a power cut.
inline constexpr const char* kCommittedNotFlushed = "58T01";
// A flush of the database file failed earlier: it takes no writes until it has been checked.
inline constexpr const char* kWritesStopped = "58T02";
// The row an update or delete was written for is no longer as this session read it: another
// user changed or deleted it meanwhile.
inline constexpr const char* kRowChanged = "TV001";
}  // namespace sqlstate

// Whether a failure means that the data source cannot be reached or the connection to it
// died (the next use opens a new one).
inline bool IsConnectionFailure(const std::string& sqlState) {
    return sqlState.size() == 5 && sqlState.compare(0, 2, "08") == 0;
}

// Whether a commit that failed so may have stored its transaction (stored but not flushed, or
// the connection lost during the COMMIT): what it saved must not be put back as unsaved, since
// saving it again could store it twice; reading again tells what is stored.
inline bool MayHaveCommitted(const std::string& sqlState) {
    return sqlState == sqlstate::kCommittedNotFlushed || sqlState == sqlstate::kCommitOutcomeUnknown;
}

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// A value refused before it reaches the database, with a text written for the user who typed
// it ("'8x' is not a valid integer value"), and its Arabic text where it has one: a box shows
// it as it is, in the session's language.
class ValueRefused : public DbError {
public:
    explicit ValueRefused(const std::string& message, std::string arabic = {})
        : DbError(message), arabic_(std::move(arabic)) {}
    std::string text(bool rightToLeft) const { return rightToLeft && !arabic_.empty() ? arabic_ : what(); }

private:
    std::string arabic_;
};

}  // namespace db
