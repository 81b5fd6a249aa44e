/*
 * Implements the file list's Qt table model over a RowStore. Bulk edits go through row() and are
 * followed by one announcing signal. Deletions and reorders remap persistent indexes themselves,
 * so selections in the view follow their rows. data() gives each cell in its shownName form, and
 * column 0's check box is the only thing setData changes, refused while the list is busy.
 */
#include "filelist/FileListModel.h"

#include <algorithm>

#include "text/ControlPictures.h"

namespace kelmora {
namespace {

// Whether `order` holds each number from 0 to n - 1 exactly once.
bool isPermutation(const std::vector<int>& order, size_t n) {
    if (order.size() != n) return false;
    // With order.size() equal to n, n distinct in-range values means every number appears once;
    // for {1, 0, 1} the second 1 is found already seen and the order is refused.
    std::vector<bool> seen(n, false);
    for (const int i : order) {
        if (i < 0 || size_t(i) >= n || seen[size_t(i)]) return false;
        seen[size_t(i)] = true;
    }
    return true;
}

const char* const kColumnTitles[ColumnCount] = {"现使用文件名",   "预览新文件名", "属性",        "状态",
                                                "自动备份文件名", "备份信息路劲", "自动备份序号"};

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileListModel::setChecked(int row, bool checked) {
    // Rows out of range and unchanged marks return before any signal, so a redundant click emits
    // nothing.
    if (row < 0 || row >= count() || rows_[size_t(row)].checked == checked) return;
    rows_[size_t(row)].checked = checked;
    const QModelIndex i = index(row, 0);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

void FileListModel::appendRows(RowStore&& rows) {
    // An empty store would give beginInsertRows a last row below its first, hence the early
    // return.
    if (rows.empty()) return;
    const int first = count();
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    rows_.append(std::move(rows));
    endInsertRows();
}

void FileListModel::deleteAllRows() {
    // The folders are forgotten even when there are no rows, so a load's recorded folders never
    // outlive the rows they were recorded for.
    folders_.clear();
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void FileListModel::cellsChanged(int firstColumn, int lastColumn) {
    // index(count() - 1, ...) needs at least one row; an empty list has nothing to announce.
    if (rows_.empty()) return;
    Q_EMIT dataChanged(index(0, firstColumn), index(count() - 1, lastColumn), {Qt::DisplayRole});
}

void FileListModel::checksChanged() {
    if (rows_.empty()) return;
    Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::CheckStateRole});
}

void FileListModel::problemsChanged() {
    if (rows_.empty()) return;
    Q_EMIT dataChanged(index(0, ColNewName), index(count() - 1, ColNewName), {ApplyProblemRole, Qt::ToolTipRole});
}

int FileListModel::deleteRowsIf(const std::function<bool(const FileRow&)>& hit) {
    size_t firstHit = 0;
    while (firstHit < rows_.size() && !hit(rows_[firstHit])) ++firstHit;
    // With no hit, no layout signal is emitted and 0 is returned.
    if (firstHit == rows_.size()) return 0;
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Where each old row ends up (-1: deleted), to move persistent indexes.
    std::vector<int> newRow(rows_.size(), -1);
    for (size_t i = 0; i < firstHit; ++i) newRow[i] = int(i);
    size_t kept = firstHit;
    // The rows are compacted in place, starting after the first hit so that row itself is dropped.
    // For rows A B C D with B and D hit: newRow becomes 0, -1, 1, -1, C moves to slot 1, kept ends
    // at 2 and removed is 2.
    for (size_t i = firstHit + 1; i < rows_.size(); ++i) {
        if (hit(rows_[i])) continue;
        newRow[i] = int(kept);
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    const int removed = int(rows_.size() - kept);
    rows_.truncate(kept);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const int r = newRow[size_t(i.row())];
        // A persistent index on a deleted row becomes an invalid index, which Qt treats as gone.
        after.append(r < 0 ? QModelIndex() : index(r, i.column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    return removed;
}

bool FileListModel::reorder(const std::vector<int>& order) {
    if (!isPermutation(order, rows_.size())) return false;
    // For zero or one row the only valid order is the identity, so no signal is needed.
    if (rows_.size() < 2) return true;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    rows_.permute(order);
    std::vector<int> newRow(rows_.size());
    // order maps new rows to old ones; this inverts it for the persistent indexes. For order {2,
    // 0, 1}: newRow[2] = 0, newRow[0] = 1, newRow[1] = 2.
    for (size_t i = 0; i < order.size(); ++i) newRow[size_t(order[i])] = int(i);
    const QModelIndexList old = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(old.size());
    for (const QModelIndex& i : old) moved.append(index(newRow[size_t(i.row())], i.column()));
    changePersistentIndexList(old, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // A row past the end gives an empty value rather than reading outside the store.
    if (!index.isValid() || index.row() >= count()) return {};
    const FileRow& r = rows_[size_t(index.row())];
    switch (role) {
    // Every character that draws nothing or reorders text shown as a mark.
    case Qt::DisplayRole: return shownName(r.cell(index.column()));
    case Qt::CheckStateRole:
        if (index.column() == 0) return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ColNewName) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    // This role answers in every column, though problemsChanged announces it only for the new-name
    // column.
    case ApplyProblemRole: return r.applyProblem.has_value();
    case Qt::ToolTipRole:
        // The problem texts are program texts, converted to Unicode only here for display.
        if (index.column() == ColNewName && r.applyProblem) return toUnicode(applyProblemText(*r.applyProblem));
        return {};
    default: return {};
    }
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The user clicks a row's check box; cells are not edited in place.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    if (busy_) return false;  // a batch is reading the check marks
    // Any value other than Qt::Checked, including partially checked, clears the mark.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    // The titles are UTF-8 literals, read with fromUtf8 rather than as program texts.
    if (role == Qt::DisplayRole) return QString::fromUtf8(kColumnTitles[section]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace kelmora
