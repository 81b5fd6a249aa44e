/*
 * Keeps a set of byte names in open addressing with linear probing and no removal: names are
 * appended to one byte array as a 32-bit length then the bytes, and each slot holds that entry's
 * offset plus one (0 is empty) and the hash's upper 32 bits as a tag that spares most byte
 * comparisons.
 */
#include "apply/NameSet.h"

#include <QHashFunctions>
#include <limits>

namespace kelmora {
namespace {

size_t hashOf(QByteArrayView name) { return qHash(name, QHashSeed::globalSeed()); }
// Where size_t has 32 bits this is always 0, and only the name comparison decides.
quint32 tagOf(size_t hash) { return quint32(quint64(hash) >> 32); }

QByteArrayView nameAt(const QByteArray& bytes, quint32 at) {
    quint32 length;
    std::memcpy(&length, bytes.constData() + at, sizeof length);
    return QByteArrayView(bytes.constData() + at + sizeof length, qsizetype(length));
}

}  // namespace

// Ends on an empty slot or the matching name; an empty slot always exists because the table is
// kept at most three quarters full.
size_t NameSet::find(const Data& d, QByteArrayView name, size_t hash) {
    const size_t mask = d.slots.size() - 1;
    const quint32 tag = tagOf(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = d.slots[i];
        if (s.at == 0 || (s.tag == tag && nameAt(d.bytes, s.at - 1) == name)) return i;
    }
}

void NameSet::grow(Data& d, size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(d.slots);
    const size_t mask = slots - 1;
    for (const Slot& s : old) {
        if (s.at == 0) continue;
        // Placement is rehashed from the stored name, since the tag holds only the hash's upper
        // half while slots use its low bits.
        size_t i = hashOf(nameAt(d.bytes, s.at - 1)) & mask;
        while (d.slots[i].at != 0) i = (i + 1) & mask;
        d.slots[i] = s;
    }
}

bool NameSet::contains(QByteArrayView name) const {
    if (!d_ || d_->count == 0) return false;
    const size_t hash = hashOf(name);
    return d_->slots[find(*d_, name, hash)].at != 0;
}

void NameSet::reserve(qsizetype names, qsizetype bytes) {
    if (!d_) d_ = new Data;
    Data& d = *d_;
    d.bytes.reserve(d.bytes.size() + bytes + names * qsizetype(sizeof(quint32)));
    size_t slots = std::max<size_t>(d.slots.size(), 16);
    while (4 * size_t(d.count + names) > 3 * slots) slots *= 2;
    if (slots != d.slots.size()) grow(d, slots);
}

void NameSet::squeeze() {
    if (d_) d_->bytes.squeeze();
}

void NameSet::insert(QByteArrayView name) {
    if (!d_) d_ = new Data;
    Data& d = *d_;
    // Grows before probing so the new name always finds a slot; a duplicate may still cause
    // growth.
    if (4 * size_t(d.count + 1) > 3 * d.slots.size()) grow(d, std::max<size_t>(16, 2 * d.slots.size()));
    const size_t hash = hashOf(name);
    const size_t i = find(d, name, hash);
    if (d.slots[i].at != 0) return;
    // Offsets are 32 bits: four gigabytes of names is more than any folder.
    Q_ASSERT(quint64(d.bytes.size()) + sizeof(quint32) + quint64(name.size()) < std::numeric_limits<quint32>::max());
    const quint32 length = quint32(name.size());
    // Offset plus one keeps 0 free as the empty marker even for the first name, at offset 0.
    d.slots[i] = Slot{quint32(d.bytes.size()) + 1, tagOf(hash)};
    d.bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    d.bytes.append(name);
    ++d.count;
}

}  // namespace kelmora
