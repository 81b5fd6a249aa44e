#include "app/ApplyForecastView.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include "app/MainWindow.h"
#include "apply/ApplyForecast.h"
#include "text/ByteOps.h"

namespace kelmora {
namespace {

class ProblemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(FileListModel::ApplyProblemRole).toBool()) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, QColor(255, 200, 200));
        }
    }
};

// Re-marks the rows once the events of one change have settled, so a
// command that changes many rows costs one forecast.
class Forecaster : public QObject {
public:
    explicit Forecaster(MainWindow& w) : QObject(&w), window_(w) {
        setObjectName(QStringLiteral("applyForecaster"));
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { markNow(); });
        FileListModel* list = &w.list();
        connect(list, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                    const bool checks = roles.isEmpty() || roles.contains(Qt::CheckStateRole);
                    const bool names = (roles.isEmpty() || roles.contains(Qt::DisplayRole)) &&
                                       tl.column() <= ColNewName && br.column() >= ColNewName;
                    if (checks || names) timer_.start();
                });
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(list, signal, this, [this] { timer_.start(); });
        connect(list, &QAbstractItemModel::modelReset, this, [this] { timer_.start(); });
        connect(list, &QAbstractItemModel::layoutChanged, this, [this] { timer_.start(); });
    }

    int markNow() {
        timer_.stop();
        if (window_.list().isBusy()) {
            timer_.start();  // again once the load is over
            return 0;
        }
        return markApplyProblems(window_.list());
    }

private:
    MainWindow& window_;
    QTimer timer_;
};

}  // namespace

void wireApplyForecast(MainWindow& w) {
    w.listView()->setItemDelegateForColumn(ColNewName, new ProblemDelegate(w.listView()));
    new Forecaster(w);
}

int markApplyForecast(MainWindow& w) {
    auto* forecaster = static_cast<Forecaster*>(w.findChild<QObject*>(QStringLiteral("applyForecaster")));
    return forecaster ? forecaster->markNow() : 0;
}

void reportApplyForecast(MainWindow& w) {
    const int failing = markApplyForecast(w);
    if (failing > 0)
        w.appendLog(lit("预览检查：有 ") + ToText(failing) +
                    lit(" 个文件执行时会失败，新文件名已用红色标出，鼠标指向可看原因\r\n"));
}

}  // namespace kelmora
