#pragma once
// Bytes kept in pages mapped apart from the heap, for a text that grows to
// tens of megabytes, as the log does. Growing remaps the pages (in place or
// elsewhere) without copying them, so the text is never held twice on its
// way to a larger block, and its memory goes back to the system with it.
// bench_window, 300,000 files: with a QByteArray in its place a restore held the window 117-208 ms, not under 90.
#include <QByteArrayView>

namespace kelmora {

class MappedBytes {
public:
    MappedBytes() = default;
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    QByteArrayView view() const { return QByteArrayView(data_, size_); }
    qsizetype size() const { return size_; }
    qsizetype capacity() const { return capacity_; }
    // Room for at least n bytes in all, in whole pages. Throws
    // std::bad_alloc when the system has no memory to give.
    void reserve(qsizetype n);
    // Appends within the room reserved.
    void append(QByteArrayView bytes);

private:
    char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

}  // namespace kelmora
