// Every control of the main window, with its name, kind, caption, place, size
// and state at start.
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "app/MainWindow.h"
#include "app/Wiring.h"

namespace kelmora {
namespace {

template <class T>
T* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* c = new T(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(x, y, w, h);
    return c;
}

}  // namespace

void buildControls(MainWindow& w) {
    w.setWindowTitle(QStringLiteral("Kelmora  1.0.0.1"));
    auto* box1 = make<QGroupBox>(&w, "分组框1", 8, 8, 288, 552);
    box1->setTitle(QStringLiteral("文件夹选择"));
    const struct { const char* name; const char* caption; int x, y, w, h; } buttons[] = {
        {"载入目录按钮", "载入文件目录", 12, 82, 261, 25},
        {"全选超级按钮", "全 选", 12, 112, 69, 25},
        {"反选超级按钮", "反 选", 109, 112, 69, 25},
        {"超级按钮4", "清空列表", 205, 112, 69, 25},
        {"超级按钮1", "杯具了一键还原文件名", 11, 142, 262, 25},
    };
    for (const auto& b : buttons)
        make<QPushButton>(box1, b.name, b.x, b.y, b.w, b.h)->setText(QString::fromUtf8(b.caption));

    auto* view = make<QTableView>(&w, "超级列表框1", 297, 14, 591, 466);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(true);

    auto* log = make<QPlainTextEdit>(&w, "编辑框3", 296, 488, 592, 74);
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
}

}  // namespace kelmora
