#pragma once
// The rows of a result or of an open dataset: cells row after row in chunks of a few
// dozen kilobytes. Chunks keep large results away from the allocator's big-block path
// (whose fresh pages cost more than reading the rows) and avoid one allocation per row.
// Emptied chunks go back to a small process-wide pool (a few megabytes at most) that the
// next results take from: the allocator would hand their pages back to the system, and
// touching fresh pages again costs as much as reading the rows themselves.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/db/Variant.h"

namespace db {

class RowStore {
public:
    RowStore() = default;
    RowStore(const RowStore&) = default;
    RowStore& operator=(const RowStore& o) {
        if (this != &o) {
            release();
            chunks_ = o.chunks_;
            width_ = o.width_;
            perChunk_ = o.perChunk_;
            shift_ = o.shift_;
            size_ = o.size_;
        }
        return *this;
    }
    RowStore(RowStore&& o) noexcept
        : chunks_(std::move(o.chunks_)), width_(o.width_), perChunk_(o.perChunk_), shift_(o.shift_), size_(o.size_) {
        o.chunks_.clear();
        o.size_ = 0;
    }
    RowStore& operator=(RowStore&& o) noexcept {
        if (this != &o) {
            release();
            chunks_ = std::move(o.chunks_);
            o.chunks_.clear();
            width_ = o.width_;
            perChunk_ = o.perChunk_;
            shift_ = o.shift_;
            size_ = o.size_;
            o.size_ = 0;
        }
        return *this;
    }
    ~RowStore() { release(); }

    // Empties the store and sets the number of cells per row.
    void reset(std::size_t width) {
        release();
        size_ = 0;
        width_ = width;
        // A power of two rows per chunk, so that finding a row is a shift and a mask.
        shift_ = 0;
        while (width && (std::size_t{2} << shift_) * width <= kChunkCells) ++shift_;
        perChunk_ = std::size_t{1} << shift_;
    }
    void clear() { reset(width_); }
    std::size_t width() const { return width_; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Variant* row(int r) {
        return chunks_[static_cast<std::size_t>(r) >> shift_].data() +
               (static_cast<std::size_t>(r) & (perChunk_ - 1)) * width_;
    }
    const Variant* row(int r) const {
        return chunks_[static_cast<std::size_t>(r) >> shift_].data() +
               (static_cast<std::size_t>(r) & (perChunk_ - 1)) * width_;
    }
    std::vector<Variant> copyRow(int r) const { return std::vector<Variant>(row(r), row(r) + width_); }

    // A new last row of Null cells.
    Variant* appendRow() {
        if ((static_cast<std::size_t>(size_) & (perChunk_ - 1)) == 0) chunks_.push_back(TakeChunk(perChunk_ * width_));
        auto& c = chunks_.back();
        c.resize(c.size() + width_, Variant::null());
        return row(size_++);
    }
    // Building a new last row in place: beginRow() gives the vector to emplace exactly
    // width() cells into, endRow() counts the row.
    std::vector<Variant>& beginRow() {
        if ((static_cast<std::size_t>(size_) & (perChunk_ - 1)) == 0) chunks_.push_back(TakeChunk(perChunk_ * width_));
        return chunks_.back();
    }
    void endRow() { ++size_; }
    void insert(int pos, std::vector<Variant>&& cells) {
        appendRow();
        for (int r = size_ - 1; r > pos; --r) moveRow(r - 1, r);
        replace(pos, std::move(cells));
    }
    void replace(int pos, std::vector<Variant>&& cells) {
        cells.resize(width_);
        Variant* to = row(pos);
        for (std::size_t c = 0; c < width_; ++c) to[c] = std::move(cells[c]);
    }
    void erase(int pos) {
        for (int r = pos; r + 1 < size_; ++r) moveRow(r + 1, r);
        --size_;
        auto& last = chunks_.back();
        last.resize(last.size() - width_);
        if (last.empty()) {
            GiveBack(std::move(last));
            chunks_.pop_back();
        }
    }
    // Adds Null cells at the end of every row (room for calculated fields).
    void widen(std::size_t width) {
        if (width <= width_) return;
        RowStore wider;
        wider.reset(width);
        for (int r = 0; r < size_; ++r) {
            Variant* to = wider.appendRow();
            for (std::size_t c = 0; c < width_; ++c) to[c] = std::move(row(r)[c]);
        }
        *this = std::move(wider);
    }

private:
    static constexpr std::size_t kChunkCells = 1536;  // 60 KB of cells

    // An empty chunk with room for at least cells cells, from the pool when it has one.
    static std::vector<Variant> TakeChunk(std::size_t cells);
    // Empties a chunk and keeps it in the pool while the pool has room.
    static void GiveBack(std::vector<Variant>&& chunk);
    void release() {
        for (auto& c : chunks_) GiveBack(std::move(c));
        chunks_.clear();
        size_ = 0;
    }

    void moveRow(int from, int to) {
        Variant* f = row(from);
        Variant* t = row(to);
        for (std::size_t c = 0; c < width_; ++c) t[c] = std::move(f[c]);
    }

    std::vector<std::vector<Variant>> chunks_;
    std::size_t width_ = 0;
    std::size_t perChunk_ = 1;
    unsigned shift_ = 0;
    int size_ = 0;
};

}  // namespace db
