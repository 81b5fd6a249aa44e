#include "app/ApplyForecastView.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include "app/MainWindow.h"
#include "apply/ApplyForecast.h"
#include "apply/ForecastCache.h"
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
// command that changes many rows costs one forecast. A change of check marks
// alone takes the folders as last read where their stat is unchanged; any
// other change (new names, rows loaded or removed, a batch) reads them again.
class Forecaster : public QObject {
public:
    explicit Forecaster(MainWindow& w) : QObject(&w), window_(w) {
        setObjectName(QStringLiteral("applyForecaster"));
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] { markNow(true); });
        FileListModel* list = &w.list();
        connect(list, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                    const bool checks = roles.isEmpty() || roles.contains(Qt::CheckStateRole);
                    const bool names = (roles.isEmpty() || roles.contains(Qt::DisplayRole)) &&
                                       tl.column() <= ColNewName && br.column() >= ColNewName;
                    if (names) reread();
                    else if (checks) timer_.start();
                });
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(list, signal, this, [this] { reread(); });
        connect(list, &QAbstractItemModel::modelReset, this, [this] { reread(); });
        connect(list, &QAbstractItemModel::layoutChanged, this, [this] { reread(); });
    }

    // reuse: whether folders read before may stand, unless a change since
    // the last forecast was more than one of check marks.
    int markNow(bool reuse) {
        timer_.stop();
        rereadPending_ = rereadPending_ || !reuse;
        if (window_.list().isBusy()) {
            timer_.start();  // again once the load is over
            return 0;
        }
        const bool reread = rereadPending_;
        rereadPending_ = false;
        const RenamePlan plan = planApply(window_.list());
        return markApplyProblems(window_.list(), plan, folders_.read(plan, !reread));
    }

    bool pending() const { return timer_.isActive(); }

private:
    void reread() {
        rereadPending_ = true;
        timer_.start();
    }

    MainWindow& window_;
    QTimer timer_;
    ForecastCache folders_;
    bool rereadPending_ = true;
};

Forecaster* forecasterOf(MainWindow& w) {
    return static_cast<Forecaster*>(w.findChild<QObject*>(QStringLiteral("applyForecaster")));
}

}  // namespace

void wireApplyForecast(MainWindow& w) {
    w.listView()->setItemDelegateForColumn(ColNewName, new ProblemDelegate(w.listView()));
    new Forecaster(w);
}

int markApplyForecast(MainWindow& w) {
    Forecaster* forecaster = forecasterOf(w);
    // Right after a preview or a batch: every folder read afresh.
    return forecaster ? forecaster->markNow(false) : 0;
}

bool applyForecastPending(MainWindow& w) {
    Forecaster* forecaster = forecasterOf(w);
    return forecaster && forecaster->pending();
}

void reportApplyForecast(MainWindow& w) {
    const int failing = markApplyForecast(w);
    if (failing > 0)
        w.appendLog(lit("预览检查：有 ") + ToText(failing) +
                    lit(" 个文件执行时会失败，新文件名已用红色标出，鼠标指向可看原因\r\n"));
}

}  // namespace kelmora
