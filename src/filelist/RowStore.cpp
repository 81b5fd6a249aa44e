/*
 * Holds rows in blocks of kBlockRows, each reserved to full size when opened, so adding rows never
 * moves stored ones. Every method keeps every block but the last full and none empty, which
 * operator[] relies on to find row i in block i / kBlockRows at i % kBlockRows.
 */
#include "filelist/RowStore.h"

#include <iterator>
#include <utility>

namespace kelmora {

FileRow& RowStore::emplace_back() {
    // The reserve keeps the block from reallocating, and so from moving its rows, as it fills.
    if (blocks_.empty() || blocks_.back().size() == kBlockRows) blocks_.emplace_back().reserve(kBlockRows);
    ++size_;
    return blocks_.back().emplace_back();
}

void RowStore::append(RowStore&& other) {
    if (other.empty()) return;
    if (empty()) {
        std::swap(blocks_, other.blocks_);
        std::swap(size_, other.size_);
    } else if (blocks_.back().size() == kBlockRows) {
        blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                       std::make_move_iterator(other.blocks_.end()));
        size_ += other.size_;
    } else {
        // A partly filled last block has to be topped up first, so rows move one at a time;
        // handing over other's blocks here would leave a short block in the middle.
        for (size_t i = 0; i < other.size(); ++i) emplace_back() = std::move(other[i]);
    }
    other.clear();
}

void RowStore::truncate(size_t n) {
    if (n >= size_) return;
    // Rounds up: n = 5000 keeps 2 blocks and erases the second from index 904 = 5000 - 4096 on; n
    // = 0 keeps none.
    const size_t keptBlocks = (n + kBlockRows - 1) / kBlockRows;
    blocks_.resize(keptBlocks);
    if (keptBlocks > 0) {
        std::vector<FileRow>& last = blocks_.back();
        last.erase(last.begin() + std::ptrdiff_t(n - (keptBlocks - 1) * kBlockRows), last.end());
    }
    size_ = n;
}

void RowStore::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}

void RowStore::permute(const std::vector<int>& order) {
    // Follow each cycle of the permutation: lift its first row out, move every
    // other row of the cycle into its new place, put the first row last.
    std::vector<bool> placed(size_, false);
    for (size_t start = 0; start < size_; ++start) {
        if (placed[start]) continue;
        placed[start] = true;
        size_t from = size_t(order[start]);
        if (from == start) continue;
        FileRow lifted = std::move((*this)[start]);
        size_t to = start;
        while (from != start) {
            (*this)[to] = std::move((*this)[from]);
            placed[from] = true;
            to = from;
            from = size_t(order[to]);
        }
        (*this)[to] = std::move(lifted);
    }
}

}  // namespace kelmora
