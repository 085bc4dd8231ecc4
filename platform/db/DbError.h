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
//
// A refusal that concerns one field names it as the window shows it, never by its column: its
// texts hold kFieldName where that name goes, and the control the value was typed into names
// the field (NameField). Until then (a value a program set) the box says the nameless texts.
class ValueRefused : public DbError {
public:
    static constexpr const char* kFieldName = "%field%";
    struct Texts {
        std::string english, arabic;
    };

    explicit ValueRefused(const std::string& message, std::string arabic = {})
        : DbError(message), named_{message, std::move(arabic)} {}
    // The log reads the column's name.
    ValueRefused(const std::string& column, Texts named, Texts nameless)
        : DbError(Put(named.english, column)), named_(std::move(named)), nameless_(std::move(nameless)),
          field_(true) {}

    std::string text(bool rightToLeft) const {
        const Texts& t = field_ && shown_.english.empty() ? nameless_ : named_;
        const std::string& chosen = rightToLeft && !t.arabic.empty() ? t.arabic : t.english;
        return field_ ? Put(chosen, rightToLeft && !shown_.arabic.empty() ? shown_.arabic : shown_.english) : chosen;
    }
    // Names the field as the window shows it; the first name given stands (the innermost
    // control's). False when this refusal names no field or has its name already.
    bool NameField(std::string english, std::string arabic) {
        if (!field_ || !shown_.english.empty() || english.empty()) return false;
        shown_ = {std::move(english), std::move(arabic)};
        return true;
    }

private:
    static std::string Put(std::string text, const std::string& name) {
        const std::size_t at = text.find(kFieldName);
        if (at != std::string::npos) text.replace(at, std::char_traits<char>::length(kFieldName), name);
        return text;
    }

    Texts named_, nameless_, shown_;
    bool field_ = false;
};

}  // namespace db
