// Page 工具箱: the history of renames, newest first, with the undo of the
// batch selected and the clearing of the history; and, once the window is
// up, the question about a batch that a crash cut short.
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <vector>

#include "app/MainWindow.h"
#include "app/Style.h"
#include "app/Wiring.h"
#include "apply/Journal.h"
#include "apply/Recovery.h"
#include "apply/UndoBatch.h"
#include "filelist/RunAside.h"
#include "text/ByteOps.h"

namespace kelmora {
namespace {

const char* commandText(JournalCommand command) {
    switch (command) {
    case JournalCommand::Apply: return "改名";
    case JournalCommand::Restore: return "还原";
    case JournalCommand::Extension: return "改扩展名";
    case JournalCommand::Undo: return "撤销";
    }
    return "";
}

// The folder as the page shows it: its own name; several: the first and
// how many.
QString folderText(const BatchSummary& b) {
    QString path = QFile::decodeName(b.folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty()) name = path;
    if (b.folderCount > 1) name += QStringLiteral(" 等 %1 个").arg(b.folderCount);
    return name;
}

void logNotes(MainWindow& w, Journal& journal) {
    for (const QString& note : journal.takeNotes()) w.appendLog(fromUnicode(note + QStringLiteral("\r\n")));
}

class HistoryPage : public QObject {
public:
    explicit HistoryPage(MainWindow& w) : QObject(&w), w_(w), model_(new QStandardItemModel(0, 5, this)) {
        const HistoryControls& h = w.controls().history;
        model_->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("命令"), QStringLiteral("文件夹"),
                                           QStringLiteral("文件数"), QStringLiteral("撤销")});
        QTableView* view = h.batches;
        view->setModel(model_);
        setUpReportList(view);
        view->setTabKeyNavigation(false);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QHeaderView* header = view->horizontalHeader();
        header->setMinimumSectionSize(20);
        // Each column as wide as its widest text, the folder the rest; the
        // label under the list shows the selected batch's whole folder.
        const QFontMetrics text(view->font()), head(header->font());
        const auto fit = [&](std::initializer_list<const char*> samples) {
            int widest = 0;
            for (const char* sample : samples)
                widest = std::max({widest, text.horizontalAdvance(QString::fromUtf8(sample)),
                                   head.horizontalAdvance(QString::fromUtf8(sample))});
            return widest + 8;
        };
        view->setColumnWidth(0, fit({"88-88 88:88", "时间"}));
        view->setColumnWidth(1, fit({"改扩展名", "命令"}));
        view->setColumnWidth(3, fit({"888888", "文件数"}));
        view->setColumnWidth(4, fit({"撤销", "✓"}));
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        QPalette p = view->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        view->setPalette(p);

        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showFolder(); });
        w.onClick(h.undo, [this] { undoSelected(); });
        w.onClick(h.clear, [this] { clearAll(); });
        QWidget* page = view->parentWidget() ? view->parentWidget()->parentWidget() : nullptr;
        QTabWidget* tabs = w.controls().pages;
        connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, page](int index) {
            if (tabs->widget(index) == page) refreshWhenIdle();
        });
    }

    // The journal is the running batch's while one runs: the page turned to
    // meanwhile shows the history once the batch has ended.
    void refreshWhenIdle() {
        if (w_.list().isBusy()) {
            QTimer::singleShot(100, this, [this] { refreshWhenIdle(); });
            return;
        }
        refresh();
    }

    void refresh() {
        Journal& journal = Journal::program();
        shown_ = journal.history(100);
        logNotes(w_, journal);
        model_->removeRows(0, model_->rowCount());
        model_->setRowCount(int(shown_.size()));
        for (int r = 0; r < int(shown_.size()); ++r) {
            const BatchSummary& b = shown_[size_t(r)];
            const QDateTime when = QDateTime::fromSecsSinceEpoch(b.started);
            auto* time = new QStandardItem(when.toString(QStringLiteral("MM-dd hh:mm")));
            time->setToolTip(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            auto* command = new QStandardItem(QString::fromUtf8(commandText(b.command)));
            if (b.interrupted) command->setToolTip(QStringLiteral("程序中途被关闭，启动时已查明改了哪些文件"));
            auto* folder = new QStandardItem(folderText(b));
            folder->setToolTip(QFile::decodeName(b.folder));
            model_->setItem(r, 0, time);
            model_->setItem(r, 1, command);
            model_->setItem(r, 2, folder);
            model_->setItem(r, 3, new QStandardItem(QString::number(b.renamed)));
            auto* undone = new QStandardItem(b.undone ? QStringLiteral("✓") : QString());
            undone->setTextAlignment(Qt::AlignCenter);
            if (b.undone) undone->setToolTip(QStringLiteral("已撤销"));
            model_->setItem(r, 4, undone);
        }
        QTableView* view = w_.controls().history.batches;
        if (!shown_.empty()) view->selectRow(0);
        showFolder();
    }

private:
    // The selected batch's folder, shortened in the middle to fit.
    void showFolder() {
        QLabel* label = w_.controls().history.folder;
        const QModelIndexList selected = w_.controls().history.batches->selectionModel()->selectedRows();
        if (selected.isEmpty() || size_t(selected.front().row()) >= shown_.size()) {
            label->clear();
            return;
        }
        const BatchSummary& b = shown_[size_t(selected.front().row())];
        QString folder = QFile::decodeName(b.folder);
        if (b.folderCount > 1) folder += QStringLiteral(" 等 %1 个文件夹").arg(b.folderCount);
        label->setToolTip(folder);
        label->setText(
            label->fontMetrics().elidedText(QStringLiteral("文件夹：") + folder, Qt::ElideMiddle, label->width()));
    }

    void undoSelected() {
        const QModelIndexList selected = w_.controls().history.batches->selectionModel()->selectedRows();
        if (selected.isEmpty() || size_t(selected.front().row()) >= shown_.size()) return;
        Journal& journal = Journal::program();
        if (!journal.usable()) {
            w_.inform(fromUnicode(journal.problem()), lit("信息："));
            return;
        }
        UndoBatch(journal, shown_[size_t(selected.front().row())].id, w_.list(), w_, true, *w_.services().renames);
        refresh();
    }

    void clearAll() {
        if (shown_.empty()) return;
        if (!w_.askYesNo(lit("确定要清空全部改名记录吗？清空后，以前的改名将不能再撤销。"), lit("提示："))) return;
        Journal::program().clear();
        refresh();
    }

    MainWindow& w_;
    QStandardItemModel* model_;
    std::vector<BatchSummary> shown_;
};

Text recoveryQuestion(const Interrupted& i) {
    QString folder = QFile::decodeName(i.batch.folder);
    if (i.batch.folderCount > 1) folder += QStringLiteral(" 等 %1 个文件夹").arg(i.batch.folderCount);
    return fromUnicode(QStringLiteral("上次的%1没有正常结束（程序被强行关闭、崩溃或断电）。\n"
                                      "文件夹：%2\n其中已有 %3 个文件改了名。\n"
                                      "要把它们改回这次改名之前的名字吗？")
                           .arg(QString::fromUtf8(commandText(i.batch.command)), folder)
                           .arg(i.renamed));
}

// A batch whose record was never closed: what it renamed goes back if the
// user says so; on No it stays in the history, to be undone later.
void offerRecovery(MainWindow& w) {
    // Not in the middle of a command: after it.
    if (w.list().isBusy()) {
        QTimer::singleShot(100, &w, [&w] { offerRecovery(w); });
        return;
    }
    Journal& journal = Journal::program();
    if (journal.disabled() || !journal.usable()) return;
    // The records' files are looked at on a thread of their own, the window
    // answering meanwhile: their folders may be on a share that is slow, or
    // that has stopped answering.
    std::vector<Interrupted> found;
    {
        BusyList busy(w.list(), w);
        runAside([&w] { return w.keepResponsive(0, 0); },
                 [&](const std::atomic<bool>&) { found = recoverInterrupted(journal, *w.services().renames); });
    }
    logNotes(w, journal);
    for (const Interrupted& i : found)
        if (i.renamed > 0 && w.askYesNo(recoveryQuestion(i), lit("提示：")))
            UndoBatch(journal, i.batch.id, w.list(), w, false, *w.services().renames);
}

}  // namespace

void wireHistory(MainWindow& w) {
    new HistoryPage(w);
    QTimer::singleShot(0, &w, [&w] { offerRecovery(w); });
}

}  // namespace kelmora
