#pragma once
// The file list as its view shows it: the rows and cells of FileListModel,
// columns 0 to 3 only. The working columns 4 to 6 do not exist for the view,
// so no drag of a divider, no command and no screen reader reaches them,
// while the list keeps their cells. Row and column numbers are the list's.
#include <QIdentityProxyModel>

namespace kelmora {

class ShownColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit ShownColumns(QObject* parent = nullptr);
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
};

}  // namespace kelmora
