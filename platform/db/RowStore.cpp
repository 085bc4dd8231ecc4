#include "platform/db/RowStore.h"

#include <algorithm>
#include <mutex>

namespace db {
namespace {

constexpr std::size_t kPoolChunks = 64;  // 4 MB of cells for the whole process

// Never destroyed: rows held by static objects may still come back while the process ends.
std::mutex& PoolLock() {
    static auto* m = new std::mutex;
    return *m;
}

std::vector<std::vector<Variant>>& Pool() {
    static auto* pool = new std::vector<std::vector<Variant>>;
    return *pool;
}

}  // namespace

std::vector<Variant> RowStore::TakeChunk(std::size_t cells) {
    std::vector<Variant> chunk;
    if (cells <= kChunkCells) {
        std::lock_guard<std::mutex> lock(PoolLock());
        auto& pool = Pool();
        if (!pool.empty()) {
            chunk = std::move(pool.back());
            pool.pop_back();
        }
    }
    chunk.reserve(std::max(cells, kChunkCells));
    return chunk;
}

void RowStore::GiveBack(std::vector<Variant>&& chunk) {
    chunk.clear();
    if (chunk.capacity() != kChunkCells) return;  // copies and odd sizes go back to the allocator
    std::vector<Variant> kept = std::move(chunk);
    std::lock_guard<std::mutex> lock(PoolLock());
    if (Pool().size() < kPoolChunks) Pool().push_back(std::move(kept));
}

}  // namespace db
