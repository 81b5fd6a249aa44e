/*
 * Cuts the list down for its view: columnCount stops at ColLoadedName and index() answers working
 * columns with an invalid index, while row and column numbers pass through unchanged.
 */
#include "filelist/ShownColumns.h"

#include "filelist/Columns.h"

namespace kelmora {

ShownColumns::ShownColumns(QObject* parent) : QIdentityProxyModel(parent) {}

int ShownColumns::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColLoadedName; }

QModelIndex ShownColumns::index(int row, int column, const QModelIndex& parent) const {
    if (isWorkingColumn(column)) return QModelIndex();
    return QIdentityProxyModel::index(row, column, parent);
}

}  // namespace kelmora
