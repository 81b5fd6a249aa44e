#pragma once
// The rows of the file list, held in blocks of a fixed number of rows. Adding
// rows never moves the ones already stored, so a load of 100,000 files writes
// each row once, and hands the blocks it filled to the list whole.
#include <cstddef>
#include <vector>

#include "filelist/FileRow.h"

namespace kelmora {

class RowStore {
public:
    static constexpr size_t kBlockRows = 4096;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    FileRow& operator[](size_t i) { return blocks_[i / kBlockRows][i % kBlockRows]; }
    const FileRow& operator[](size_t i) const { return blocks_[i / kBlockRows][i % kBlockRows]; }

    // A new row with empty cells at the end.
    FileRow& emplace_back();
    // Moves every row of `other` to the end, in order, and leaves `other`
    // empty. Whole blocks change hands when this store's last block is full,
    // as it always is when the store is empty.
    void append(RowStore&& other);
    // Keeps the first n rows.
    void truncate(size_t n);
    // Removes every row and gives the memory back.
    void clear();
    // Puts the rows in a new order without copying them elsewhere: row i
    // afterwards is the row that was at order[i]. `order` must hold every
    // number from 0 to size() - 1 once.
    void permute(const std::vector<int>& order);

private:
    // Every block but the last holds kBlockRows rows; none is empty.
    std::vector<std::vector<FileRow>> blocks_;
    size_t size_ = 0;
};

}  // namespace kelmora
