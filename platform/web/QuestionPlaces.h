#pragma once
// The blocking questions waiting for their answers. A waiting question holds its event's
// thread, so one user name (across all its pages) holds at most a few, and all of them
// together at most a share of the event threads: the events of pages that hold no question
// always find a thread. The administrators are held by their own few only, never by the share
// of all users, so that others' questions never refuse the owner his own.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "platform/web/HttpMessage.h"

namespace web {

class QuestionPlaces {
public:
    enum class Refusal { None, UserFull, ServerFull };

    // 0: no cap.
    QuestionPlaces(size_t perUser, size_t inAll) : perUser_(perUser), inAll_(inAll) {}

    // A place for a question of this user (an empty name, a page nobody logged into, is counted
    // in all only); Give hands it back. Refused when the user or the server holds its most; an
    // administrator's is counted in all but refused only by its user's cap.
    Refusal Take(const std::string& userName, bool administrator = false);
    void Give(const std::string& userName);
    size_t Waiting() const;

    // The box a refused question shows instead, in the session's language.
    static std::string RefusalText(Refusal refusal, bool rightToLeft);

private:
    const size_t perUser_, inAll_;
    mutable std::mutex mu_;
    size_t waiting_ = 0;
    std::map<std::string, size_t, http::CaseLess> byUser_;  // names compare as at the login
};

}  // namespace web
