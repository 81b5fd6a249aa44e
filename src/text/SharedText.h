#pragma once
// A text that many rows of the list hold alike (an extension, a folder, an
// age, an outcome): each holder keeps one pointer to a single shared copy.
// A Text held by value costs 24 bytes in every row even when its bytes are
// shared; this costs 8, and copying it only counts one more holder.
#include <QSharedData>
#include <algorithm>
#include <array>

#include "text/Text.h"

namespace kelmora {

class SharedText {
public:
    SharedText() = default;
    explicit SharedText(const Text& text) : box_(text.isNull() ? nullptr : new Box(text)) {}

    const Text& text() const { return box_ ? box_->text : null(); }

private:
    struct Box : QSharedData {
        explicit Box(const Text& t) : text(t) {}
        const Text text;
    };
    static const Text& null() {
        static const Text kNull;
        return kNull;
    }

    QExplicitlySharedDataPointer<Box> box_;
};

// The few texts met last, most recent first, each as one shared copy: a new
// text is the only one that costs a copy of its own. A plain comparison with
// a handful of texts is cheaper than a hash, and enough for the extensions of
// a folder's files, mostly of a few kinds.
class RecentTexts {
public:
    const SharedText& shared(QByteArrayView text) {
        for (size_t i = 0; i < recent_.size(); ++i) {
            if (!recent_[i].text().isNull() && recent_[i].text() == text) {
                if (i != 0) std::swap(recent_[0], recent_[i]);
                return recent_[0];
            }
        }
        std::move_backward(recent_.begin(), recent_.end() - 1, recent_.end());
        recent_[0] = SharedText(text.toByteArray());
        return recent_[0];
    }

private:
    std::array<SharedText, 8> recent_;
};

}  // namespace kelmora
