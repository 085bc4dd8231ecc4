/*
 * Counts waiting questions, in all and per user name, under one mutex. Take reserves a place or
 * names the cap that refused it, and Give hands one back, so each successful Take must be matched
 * by one Give with the same name.
 */
#include "platform/web/QuestionPlaces.h"

namespace web {

QuestionPlaces::Refusal QuestionPlaces::Take(const std::string& userName, bool administrator) {
    std::lock_guard<std::mutex> lock(mu_);
    if (perUser_ && !userName.empty()) {
        auto it = byUser_.find(userName);
        // Example: with a per-user cap of 2, a third question of the same name is refused as
        // UserFull before the server-wide cap is checked, even for an administrator.
        if (it != byUser_.end() && it->second >= perUser_) return Refusal::UserFull;
    }
    if (inAll_ && waiting_ >= inAll_ && !administrator) return Refusal::ServerFull;
    ++waiting_;
    if (!userName.empty()) ++byUser_[userName];
    return Refusal::None;
}

void QuestionPlaces::Give(const std::string& userName) {
    std::lock_guard<std::mutex> lock(mu_);
    --waiting_;
    if (userName.empty()) return;
    auto it = byUser_.find(userName);
    // A name is erased when its count reaches zero, so the map holds only names that hold
    // questions.
    if (it != byUser_.end() && --it->second == 0) byUser_.erase(it);
}

size_t QuestionPlaces::Waiting() const {
    std::lock_guard<std::mutex> lock(mu_);
    return waiting_;
}

std::string QuestionPlaces::RefusalText(Refusal refusal, bool rightToLeft) {
    if (refusal == Refusal::UserFull)
        return rightToLeft ? "لديك أسئلة مفتوحة على صفحات أخرى تنتظر إجابتك. أجب عن السؤال المفتوح على الصفحة "
                             "الأخرى أولاً، ثم حاول مرة أخرى. لم يتم تنفيذ شيء من هذه العملية."
                           : "Questions are waiting for your answer on other pages. Answer the question open on "
                             "another page first, then try again. Nothing of this action was done.";
    return rightToLeft ? "الخادم ينتظر الإجابة على أسئلة كثيرة في الوقت الحالي. يرجى المحاولة مرة أخرى بعد قليل. "
                         "لم يتم تنفيذ شيء من هذه العملية."
                       : "The server is waiting for answers to many questions at the moment. Please try again "
                         "in a little while. Nothing of this action was done.";
}

}  // namespace web
