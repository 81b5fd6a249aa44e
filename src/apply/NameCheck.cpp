/*
 * Checks a candidate name in a fixed order (empty, NUL, no UTF-8 form, slash, dot name, length)
 * and gives the first problem met, or the UTF-8 name.
 */
#include "apply/NameCheck.h"

namespace kelmora {

NameCheck checkFileName(const Text& name) {
    if (name.isEmpty()) return {NameProblem::Empty, {}};
    if (name.contains('\0')) return {NameProblem::HasNul, {}};
    std::optional<QByteArray> utf8 = toFileName(name);
    if (!utf8) return {NameProblem::NotConvertible, {}};
    if (utf8->contains('/')) return {NameProblem::HasSlash, {}};
    if (*utf8 == "." || *utf8 == "..") return {NameProblem::DotName, {}};
    // The limit counts UTF-8 bytes after conversion, not characters.
    if (utf8->size() > kMaxNameBytes) return {NameProblem::TooLong, {}};
    return {std::nullopt, FileName(*utf8)};
}

}  // namespace kelmora
