#pragma once
// Reading the file list back in tests.
#include <QStringList>

#include "ListCells.h"
#include "filelist/FileListModel.h"
#include "text/Text.h"

namespace kelmora::test {

// One column's text in every row, in row order, as Unicode for readable failures.
inline QStringList column(const FileListModel& list, int c) {
    QStringList texts;
    for (int r = 0; r < list.count(); ++r) texts << toUnicode(test::cell(list, r, c));
    return texts;
}

}  // namespace kelmora::test
