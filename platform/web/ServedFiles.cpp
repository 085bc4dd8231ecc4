/*
 * Tracks a session's served files, oldest first. Add moves a re-added name to the newest end and
 * hands back the oldest names beyond the cap. Fetched stamps only the first fetch, and TakeExpired
 * removes the files whose grace time since that fetch is over.
 */
#include "platform/web/ServedFiles.h"

namespace web {

std::vector<std::string> ServedFiles::Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    std::erase_if(files_, [&](const Entry& e) { return e.name == name; });
    files_.push_back({name, std::nullopt});
    std::vector<std::string> out;
    // Example: with keep 3 and a fourth name added, the first name added is returned.
    while (files_.size() > keep_) {
        out.push_back(std::move(files_.front().name));
        files_.erase(files_.begin());
    }
    return out;
}

void ServedFiles::Fetched(const std::string& name, Clock::time_point at) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& e : files_)
        if (e.name == name && !e.fetched) e.fetched = at;
}

std::vector<std::string> ServedFiles::TakeExpired(Clock::time_point now) {
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = files_.begin(); it != files_.end();) {
        if (it->fetched && now - *it->fetched >= grace_) {
            out.push_back(std::move(it->name));
            it = files_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

}  // namespace web
