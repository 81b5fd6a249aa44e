#pragma once
// The file list: the program's one store of loaded files. Each row holds
// seven text cells and a check mark (see FileRow). Commands reach a row's
// cells through row() by row and column number; the model is also the Qt model the list view
// shows.
//
// Built for 100,000 rows: commands that touch many rows change them through
// row() and then announce the change once (cellsChanged, checksChanged),
// never with one signal per cell.
#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <vector>

#include "filelist/Columns.h"
#include "filelist/FileRow.h"
#include "filelist/RowStore.h"
#include "text/Text.h"

namespace kelmora {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // data() of the new-name column under this role: true when applying the
    // row's previewed name would fail (the view draws it in red); the reason
    // is the tool tip.
    static constexpr int ApplyProblemRole = Qt::UserRole + 1;

    explicit FileListModel(QObject* parent = nullptr);

    // ---- list operations, by row and column number ----
    int count() const { return int(rows_.size()); }
    // A row that does not exist changes nothing.
    void setChecked(int row, bool checked);
    // Appends many rows with one signal. Rows built in a RowStore are taken
    // over without being copied when the list is empty.
    void appendRows(RowStore&& rows);
    void deleteAllRows();

    // ---- bulk access for commands ----
    const FileRow& row(int r) const { return rows_[size_t(r)]; }
    FileRow& row(int r) { return rows_[size_t(r)]; }
    // Announce that cells of columns first..last may have changed in any row.
    void cellsChanged(int firstColumn, int lastColumn);
    // Announce that check marks may have changed in any row.
    void checksChanged();
    // Announce that the apply problems of any row may have changed.
    void problemsChanged();
    // Deletes every row the predicate hits, keeping the order of the others.
    // Returns how many rows went.
    int deleteRowsIf(const std::function<bool(const FileRow&)>& hit);
    // Puts the rows in a new order: row i afterwards is the row that was at
    // order[i]. Each row keeps all it holds (cells, check mark, names), and
    // persistent indexes follow their rows; one layoutChanged. Refused (false,
    // nothing changed) unless `order` holds every row number once.
    bool reorder(const std::vector<int>& order);

    // ---- the folders the rows were loaded from ----
    // A load records each folder it takes files from, under the folder text
    // of its rows (column 5); deleting every row forgets them.
    void recordFolder(const Text& folderText, const LoadedFolder& folder) { folders_.insert(folderText, folder); }
    // Nothing for a text no load recorded.
    const LoadedFolder* loadedFolder(const Text& folderText) const {
        const auto found = folders_.constFind(folderText);
        return found == folders_.cend() ? nullptr : &*found;
    }

    // While a long command (a load) runs, the commands that delete, reorder or
    // rename rows are refused, so that nothing lands in the wrong row.
    bool isBusy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }

    // ---- Qt model ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RowStore rows_;
    QHash<Text, LoadedFolder> folders_;
    bool busy_ = false;
};

}  // namespace kelmora
