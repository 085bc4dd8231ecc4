#include "platform/db/WriteQueue.h"

#include <filesystem>
#include <map>

namespace db {

std::shared_ptr<WriteQueue> WriteQueue::ForFile(const std::string& Path) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<WriteQueue>> registry;
    std::error_code ec;
    std::string key = std::filesystem::weakly_canonical(Path, ec).string();
    if (ec || key.empty()) key = Path;
    std::lock_guard<std::mutex> lock(registryMutex);
    std::shared_ptr<WriteQueue> queue = registry[key].lock();
    if (!queue) {
        queue = std::make_shared<WriteQueue>();
        registry[key] = queue;
    }
    return queue;
}

void WriteQueue::lock() {
    std::unique_lock<std::mutex> lock(m_);
    if (depth_ > 0 && owner_ == std::this_thread::get_id()) {
        ++depth_;
        return;
    }
    const std::uint64_t ticket = next_++;
    turn_.wait(lock, [&] { return serving_ == ticket; });
    owner_ = std::this_thread::get_id();
    depth_ = 1;
}

void WriteQueue::unlock() {
    std::lock_guard<std::mutex> lock(m_);
    if (--depth_ > 0) return;
    owner_ = std::thread::id();
    ++serving_;
    turn_.notify_all();
}

}  // namespace db
