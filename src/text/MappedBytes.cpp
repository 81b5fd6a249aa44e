#include "text/MappedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace kelmora {

MappedBytes::~MappedBytes() {
    if (data_) munmap(data_, size_t(capacity_));
}

void MappedBytes::reserve(qsizetype n) {
    if (n <= capacity_) return;
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const size_t wanted = size_t((n + page - 1) / page * page);
    void* block = data_ ? mremap(data_, size_t(capacity_), wanted, MREMAP_MAYMOVE)
                        : mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // Large pages where the system offers them: a log growing by tens of
    // megabytes would otherwise stop at a page fault every four kilobytes.
    madvise(block, wanted, MADV_HUGEPAGE);
    data_ = static_cast<char*>(block);
    capacity_ = qsizetype(wanted);
}

void MappedBytes::append(QByteArrayView bytes) {
    Q_ASSERT(size_ + bytes.size() <= capacity_);
    if (bytes.isEmpty()) return;
    std::memcpy(data_ + size_, bytes.data(), size_t(bytes.size()));
    size_ += bytes.size();
}

}  // namespace kelmora
