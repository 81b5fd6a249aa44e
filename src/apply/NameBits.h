#pragma once
// A set of names kept only as one bit of each name's hash: a clear bit says
// for sure that a name is not among them, a set bit that it may be. Sixteen
// bits a name keep the false answers near one in sixteen.
#include <QByteArrayView>
#include <QHashFunctions>
#include <QtGlobal>
#include <vector>

namespace kelmora {

class NameBits {
public:
    explicit NameBits(size_t names) {
        size_t bits = 64;
        while (bits < 16 * names) bits *= 2;
        words_.assign(bits / 64, 0);
        mask_ = bits - 1;
    }
    void add(QByteArrayView name) {
        const size_t b = bit(name);
        words_[b / 64] |= quint64(1) << (b % 64);
    }
    bool mayHold(QByteArrayView name) const {
        const size_t b = bit(name);
        return (words_[b / 64] >> (b % 64)) & 1;
    }

private:
    size_t bit(QByteArrayView name) const { return qHash(name) & mask_; }

    std::vector<quint64> words_;
    size_t mask_ = 0;
};

}  // namespace kelmora
