#pragma once
// A small file list for the preview tests: rows given as UTF-8 names, with
// their check marks and what their new-name column held before.
#include <QStringList>

#include "ListCells.h"
#include "ListColumns.h"
#include "filelist/FileListModel.h"
#include "text/ByteOps.h"
#include "text/Text.h"

namespace kelmora::test {

struct Row {
    const char* name;
    bool checked = true;
    const char* before = "";  // new-name column before the preview
};

inline void fillList(FileListModel& list, const QList<Row>& rows) {
    for (const Row& r : rows) {
        const int i = test::appendRow(list);
        test::setCell(list, i, ColCurrentName, lit(r.name));
        test::setCell(list, i, ColNewName, lit(r.before));
        list.setChecked(i, r.checked);
    }
}

// The new-name column of every row.
inline QStringList newNames(const FileListModel& list) { return column(list, ColNewName); }

// A double-byte character whose second byte is 'A', and one that differs
// from it only in that byte's letter case: equal only when a rule folds the
// second byte of a character.
inline const QByteArray kTrailUpper("\xB0\x41");
inline const QByteArray kTrailLower("\xB0\x61");

inline QStringList u(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromUtf8(n);
    return out;
}

}  // namespace kelmora::test
