#pragma once
// One row of the file list.
#include <array>
#include <optional>

#include "filelist/ApplyProblem.h"
#include "filelist/Columns.h"
#include "filelist/DiskName.h"
#include "text/CompactBytes.h"
#include "text/SharedText.h"
#include "text/Text.h"

namespace kelmora {

struct FileRow {
    // The seven text cells, by column number. The names (columns 0, 1 and 4)
    // are each row's own, kept compactly (most names need no heap block);
    // the other columns mostly hold what many rows hold alike, and keep it
    // as a shared copy (SharedText). The bytes are valid until the cell is
    // set again or the row moves.
    QByteArrayView cell(int column) const {
        const Slot s = kSlots[column];
        return s.shared ? QByteArrayView(shared_[s.index].text()) : own_[s.index].view();
    }
    // A shared column keeps its copy when the text is the same.
    void setCell(int column, QByteArrayView text) {
        const Slot s = kSlots[column];
        if (!s.shared) {
            own_[s.index] = CompactBytes(text);
        } else if (QByteArrayView(shared_[s.index].text()) != text) {
            shared_[s.index] = SharedText(text.toByteArray());
        }
    }
    // Columns 2, 3, 5 and 6 only.
    const Text& sharedCell(int column) const {
        Q_ASSERT(kSlots[column].shared);
        return shared_[kSlots[column].index].text();
    }
    void setCell(int column, const SharedText& text) {
        Q_ASSERT(kSlots[column].shared);
        shared_[kSlots[column].index] = text;
    }

    bool checked = false;
    // Why applying the previewed name would fail, shown on the new name;
    // nothing when it would succeed. Set by the apply check after previews
    // and check mark changes; not one of the seven cells.
    std::optional<ApplyProblem> applyProblem;
    // The file's present whole name (columns 0 and 2) as the file system
    // holds it: a load sets it, and every rename of the row's file. Empty
    // only in a row no load made (filled cell by cell), whose apply fails
    // as its file is not known. The name as loaded (column 4) is
    // converted when a restore needs it: it round-trips exactly, and a
    // second copy would cost every row its room for one command.
    FileName diskName;
    // The file's inode as the load met it; 0 when not known (a drop, a row
    // filled cell by cell). A rename keeps it: a batch's record takes it as
    // the file's identity, without a look at the file of its own.
    quint64 inode = 0;
    qint64 birthNs = 0;  // its birth time with the inode, where the file system keeps one

private:
    struct Slot {
        bool shared;
        unsigned char index;
    };
    static constexpr Slot kSlots[ColumnCount] = {{false, 0}, {false, 1}, {true, 0}, {true, 1},
                                                 {false, 2}, {true, 2},  {true, 3}};
    std::array<CompactBytes, 3> own_;
    std::array<SharedText, 4> shared_;
};

}  // namespace kelmora
