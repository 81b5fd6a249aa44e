#pragma once
// Bytes held for long and in great numbers: a row's names, a plan's names.
// Up to 23 bytes are kept in place, in the 24 bytes the object takes anyway;
// a longer text has a heap block of its own size. A QByteArray costs the same
// 24 bytes and a heap block with a 16-byte header besides, however short the
// name; most file names fit in place.
// bench_window, 300,000 files: with a QByteArray in its place the worst peak is 824-829 bytes a file, not 569-578,
// and a restore holds the window 155-180 ms, not under 65.
//
// The bytes always end in a NUL byte (so c_str() can go to a system call),
// and a null text (nothing set) is told apart from an empty one, as with
// QByteArray. A copy has bytes of its own.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kelmora {

class CompactBytes {
public:
    CompactBytes() noexcept { setNull(); }
    // A null view gives a null text.
    explicit CompactBytes(QByteArrayView bytes) { assign(bytes); }
    CompactBytes(const CompactBytes& other) { assign(other.view()); }
    CompactBytes(CompactBytes&& other) noexcept {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        other.setNull();
    }
    CompactBytes& operator=(const CompactBytes& other) {
        if (this != &other) *this = CompactBytes(other);
        return *this;
    }
    CompactBytes& operator=(CompactBytes&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(raw_, other.raw_, sizeof raw_);
            other.setNull();
        }
        return *this;
    }
    ~CompactBytes() { release(); }

    const char* c_str() const { return onHeap() ? heapData() : raw_; }
    qsizetype size() const {
        const unsigned char t = tag();
        if (t <= kInPlace) return kInPlace - t;
        return t == kHeap ? heapSize() : 0;
    }
    bool isEmpty() const { return size() == 0; }
    bool isNull() const { return tag() == kNull; }
    // The bytes, valid while this object lives and is not changed or moved.
    QByteArrayView view() const { return isNull() ? QByteArrayView() : QByteArrayView(c_str(), size()); }
    QByteArray toByteArray() const { return isNull() ? QByteArray() : QByteArray(c_str(), size()); }

private:
    // The last byte tells the kind: 0..23 in place (23 minus the size, so a
    // full 23 bytes end in the NUL this makes), kNull, or kHeap (a pointer
    // and a size in the first 16 bytes).
    static constexpr qsizetype kInPlace = 23;
    static constexpr unsigned char kNull = 0x40;
    static constexpr unsigned char kHeap = 0x80;

    unsigned char tag() const { return static_cast<unsigned char>(raw_[kInPlace]); }
    bool onHeap() const { return tag() == kHeap; }
    char* heapData() const {
        char* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    qsizetype heapSize() const {
        qsizetype n;
        std::memcpy(&n, raw_ + sizeof(char*), sizeof n);
        return n;
    }
    void setNull() {
        raw_[0] = '\0';
        raw_[kInPlace] = char(kNull);
    }
    void release() {
        if (onHeap()) std::free(heapData());
    }
    // Only on a fresh object: the old bytes are not freed.
    void assign(QByteArrayView bytes) {
        if (bytes.isNull()) {
            setNull();
            return;
        }
        const qsizetype n = bytes.size();
        if (n <= kInPlace) {
            if (n > 0) std::memcpy(raw_, bytes.data(), size_t(n));
            raw_[n] = '\0';
            raw_[kInPlace] = char(kInPlace - n);
            return;
        }
        auto* p = static_cast<char*>(std::malloc(size_t(n) + 1));
        if (!p) throw std::bad_alloc();
        std::memcpy(p, bytes.data(), size_t(n));
        p[n] = '\0';
        std::memcpy(raw_, &p, sizeof p);
        std::memcpy(raw_ + sizeof p, &n, sizeof n);
        raw_[kInPlace] = char(kHeap);
    }

    alignas(8) char raw_[24];
};
static_assert(sizeof(CompactBytes) == 24);

}  // namespace kelmora
