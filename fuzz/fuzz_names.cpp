// Names from the file system into the list and back: the split at the last
// dot, the conversions, and the check of a new name.
#include <cstdlib>

#include "apply/NameCheck.h"
#include "filelist/NameSplit.h"

using namespace kelmora;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));

    // A name we take from disk goes back to disk as the same bytes.
    if (const std::optional<Text> name = fromFileName(raw)) {
        require(toFileName(*name) == raw || raw.contains('\0'));
        const SplitName split = splitName(*name);
        require(split.base.toByteArray() + split.extension.toByteArray() == *name);
        require(split.extension.isEmpty() ||
                (split.extension.startsWith('.') && !split.extension.sliced(1).contains('.')));
        if (split.extension.isEmpty()) require(!name->contains('.'));
    }

    // Any text as a new name: either refused, or a name that stays in its
    // folder and reads back as the same text.
    const Text text = raw;
    const NameCheck check = checkFileName(text);
    if (!check.problem) {
        const QByteArray utf8 = check.fileName.bytes().toByteArray();
        require(!utf8.isEmpty() && !utf8.contains('/') && !utf8.contains('\0'));
        require(utf8 != "." && utf8 != ".." && utf8.size() <= kMaxNameBytes);
        require(fromFileName(utf8) == text);
    }
    return 0;
}
