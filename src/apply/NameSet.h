#pragma once
// A set of names held compactly: their bytes one after another in a single
// block, and a table of where each one starts with a part of its hash. A
// folder's 300,000 names take about 40 bytes each here, where a hash of byte
// arrays takes about 90 (a heap block per name and a node per entry).
// bench_window, 300,000 files: with a QSet in its place the worst peak is 631-669 bytes a file, not 569-578.
//
// Copies share the names until one of them changes.
#include <QByteArray>
#include <QByteArrayView>
#include <QSharedData>
#include <cstring>
#include <vector>

namespace kelmora {

class NameSet {
public:
    qsizetype size() const { return d_ ? d_->count : 0; }
    bool isEmpty() const { return size() == 0; }
    bool contains(QByteArrayView name) const;
    // Adds a name not held yet.
    void insert(QByteArrayView name);
    void clear() { d_.reset(); }
    // Room for `names` more names of `bytes` bytes in all, so that a set
    // filled to a known size is not moved while it grows.
    void reserve(qsizetype names, qsizetype bytes);
    // Gives back the room reserved or grown into and not used.
    void squeeze();

    // Calls f with each name, in the order they were added.
    template <typename F>
    void forEach(F&& f) const {
        if (!d_) return;
        const char* p = d_->bytes.constData();
        const char* const end = p + d_->bytes.size();
        while (p < end) {
            quint32 length;
            std::memcpy(&length, p, sizeof length);
            p += sizeof length;
            f(QByteArrayView(p, qsizetype(length)));
            p += length;
        }
    }

private:
    // A slot of the table: where the name's entry starts in bytes, plus one
    // (0 marks an empty slot), and the high half of the name's hash.
    struct Slot {
        quint32 at = 0;
        quint32 tag = 0;
    };
    struct Data : QSharedData {
        QByteArray bytes;         // each name: its length (4 bytes), then its bytes
        std::vector<Slot> slots;  // a power of two, at most three quarters full
        qsizetype count = 0;
    };

    // The slot that holds the name, or the empty slot where it would go.
    static size_t find(const Data& d, QByteArrayView name, size_t hash);
    static void grow(Data& d, size_t slots);

    QSharedDataPointer<Data> d_;
};

}  // namespace kelmora
