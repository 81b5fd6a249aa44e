#include "app/ApplyForecastView.h"

#include <QStyledItemDelegate>
#include <QTableView>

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

// Rows planned between two turns of the event loop: a few milliseconds.
constexpr int kPlanRows = 16384;

// Whether a change of cells in columns first..last can change what applying
// does: the names, the extension and the folder make the plan; the status,
// the loaded name and the age do not.
bool touchesPlan(int first, int last) {
    for (int column : {ColCurrentName, ColNewName, ColExtension, ColFolder})
        if (first <= column && column <= last) return true;
    return false;
}

}  // namespace

ApplyForecastView::ApplyForecastView(MainWindow& w)
    : QObject(&w),
      window_(w),
      list_(w.list()),
      worker_([this](const std::vector<RowProblem>& problems) { receive(problems); }) {
    w.listView()->setItemDelegateForColumn(ColNewName, new ProblemDelegate(w.listView()));
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] { startForecast(); });
    connect(&list_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                const bool all = roles.isEmpty();
                const bool cells = (all || roles.contains(Qt::DisplayRole)) && touchesPlan(tl.column(), br.column());
                if (cells)
                    changed(false);
                else if (all || roles.contains(Qt::CheckStateRole))
                    changed(true);
            });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&list_, signal, this, [this] { changed(false); });
    connect(&list_, &QAbstractItemModel::modelReset, this, [this] { changed(false); });
    connect(&list_, &QAbstractItemModel::layoutChanged, this, [this] { changed(false); });
}

void ApplyForecastView::changed(bool checksOnly) {
    // The count the log awaits stays due through check mark changes alone.
    if (checksOnly && logFor_ == generation_) logFor_ = generation_ + 1;
    ++generation_;
    // A plan under way is of the list as it was.
    planner_.reset();
    settle_.start();
}

void ApplyForecastView::previewDone(bool log) {
    // Counts as a change: the folders may have changed since the last marks.
    changed(true);
    if (log) logFor_ = generation_;
}

bool ApplyForecastView::pending() const { return marked_ != generation_; }

void ApplyForecastView::startForecast() {
    // A load adds rows as it goes: marked once it is over.
    if (list_.isBusy()) {
        settle_.start();
        return;
    }
    // The plan is made here, a slice of rows at a time with the window's
    // events handled between; the folders are read and the plan walked on
    // the worker.
    if (!planner_) planner_.emplace(list_);
    if (!planner_->advance(kPlanRows)) {
        settle_.start();
        return;
    }
    RenamePlan plan = planner_->take();
    planner_.reset();
    planned_ = generation_;
    if (plan.steps.empty()) {
        // Nothing to look at on disk: clear the marks at once.
        worker_.drop();
        receive({});
        return;
    }
    worker_.start(std::move(plan));
}

void ApplyForecastView::receive(const std::vector<RowProblem>& problems) {
    // The list has changed since the plan was made: its rows may be others
    // now, and a newer forecast is on its way.
    if (planned_ != generation_) return;
    marked_ = generation_;
    const int failing = storeApplyProblems(list_, problems);
    if (logFor_ != marked_) return;
    logFor_.reset();
    if (failing > 0)
        window_.appendLog(lit("预览检查：有 ") + ToText(failing) +
                          lit(" 个文件执行时会失败，新文件名已用红色标出，鼠标指向可看原因\r\n"));
}

}  // namespace kelmora
