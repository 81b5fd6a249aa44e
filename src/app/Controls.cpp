// Builds every control of the main window from the control table, then
// gives the file list and the log panel their settings.
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <limits>

#include "app/Accessibility.h"
#include "app/ControlTable.h"
#include "app/InputRules.h"
#include "app/LogPanel.h"
#include "app/MainWindow.h"
#include "app/SpinButton.h"
#include "app/Style.h"
#include "app/TabPages.h"
#include "app/Version.h"
#include "app/WindowControls.h"
#include "app/Wiring.h"

namespace kelmora {
namespace {

// The row's bytes are read as UTF-8; a "" caption gives an empty QString, which edits and labels
// show as nothing.
QString caption(const ControlSpec& s) {
    // Captions write line ends as CR LF; the widgets take LF.
    return QString::fromUtf8(s.caption).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Row colour 0 leaves the palette untouched. Otherwise both the WindowText and Text roles get the
// colour, as controls of different kinds draw their text with different roles.
void setTextColour(QWidget* c, QRgb rgb) {
    if (!rgb) return;
    QPalette p = c->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    p.setColor(QPalette::Text, QColor::fromRgb(rgb));
    c->setPalette(p);
}

QTabWidget* makeTabControl(QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    // Only the tab captions take the Song face; the pages' controls keep the
    // program's font.
    QTabBar* bar = tabs->tabBar();
    bar->setFont(tabCaptionFont());
    // With no scroll arrows, no elision and no expansion, each tab keeps its full caption at its
    // natural width instead of being shortened or stretched to fill the bar.
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    bar->setExpanding(false);
    bar->setDrawBase(false);
    return tabs;
}

// Returns a new widget parented to `parent` for every kind but Page, which gets null here because
// pages are made through CanvasPages in buildControls.
QWidget* makeControl(const ControlSpec& s, QWidget* parent) {
    switch (s.kind) {
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(caption(s), parent);
        if (s.flags & CaptionCentred) box->setAlignment(Qt::AlignHCenter);
        // The title colour is for the caption only, not for the controls inside.
        if (s.textColour)
            box->setStyleSheet(QStringLiteral("QGroupBox#%1 { color: %2; }")
                                   .arg(QString::fromUtf8(s.name), QColor::fromRgb(s.textColour).name()));
        return box;
    }
    case ControlKind::TabControl: return makeTabControl(parent);
    case ControlKind::PushButton: {
        auto* b = new QPushButton(caption(s), parent);
        b->setAutoDefault(false);
        return b;
    }
    case ControlKind::CheckBox: {
        auto* b = new QCheckBox(caption(s), parent);
        b->setChecked(s.flags & StartsChecked);
        return b;
    }
    case ControlKind::RadioButton: {
        auto* b = new QRadioButton(caption(s), parent);
        // Radio buttons sharing a parent are exclusive, so StartsChecked on one of them sets the
        // group's starting choice.
        b->setChecked(s.flags & StartsChecked);
        return b;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        e->setText(caption(s));
        if (s.flags & SunkenBorder) e->setProperty("sunken", true);
        // WholeNumber is tested first because it includes DigitsOnly; a row with both flags gets
        // only acceptWholeNumber.
        if (s.flags & WholeNumber)
            acceptWholeNumber(e);
        else if (s.flags & DigitsOnly)
            acceptOnlyDigits(e);
        return e;
    }
    case ControlKind::MultiLineEdit: {
        auto* e = new QPlainTextEdit(parent);
        e->setPlainText(caption(s));
        e->setReadOnly(s.flags & ReadOnly);
        // Read-only text stays selectable by mouse and keyboard, so the About text can still be
        // copied.
        if (s.flags & ReadOnly) e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        e->setLineWrapMode((s.flags & WordWrap) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // One flag decides both bars: always shown with BothScrollBars, never shown without it.
        const Qt::ScrollBarPolicy bars = (s.flags & BothScrollBars) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        e->setHorizontalScrollBarPolicy(bars);
        e->setVerticalScrollBarPolicy(bars);
        if (s.flags & NoBorder) {
            e->setFrameShape(QFrame::NoFrame);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, Qt::white);
            e->setPalette(p);
        }
        return e;
    }
    case ControlKind::LogPanel: {
        auto* log = new LogPanel(parent);
        const Qt::ScrollBarPolicy bars = (s.flags & BothScrollBars) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        log->setHorizontalScrollBarPolicy(bars);
        log->setVerticalScrollBarPolicy(bars);
        return log;
    }
    case ControlKind::Label:
    case ControlKind::TransparentLabel: {
        auto* l = new QLabel(caption(s), parent);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(s.flags & WordWrap);
        l->setAutoFillBackground(false);
        l->setTextFormat(Qt::PlainText);
        // Only unwrapped labels are fitted to the row's width. When the fitted font equals the
        // program font it is not set, so the label keeps inheriting the window's font, which an
        // explicitly set font would stop.
        if (!l->wordWrap()) {
            const QFont fitted = captionFont(l->text(), s.width);
            if (fitted != programFont()) l->setFont(fitted);
        }
        // Lets the TransparentLabel kind draw with no background of its own.
        if (s.kind == ControlKind::TransparentLabel) l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    }
    case ControlKind::SpinButton: return new SpinButton(parent);
    case ControlKind::ListView: return new QTableView(parent);
    case ControlKind::Page: break;
    }
    return nullptr;
}

// Sorting is off, so a click on the still-clickable header never reorders rows. Hover and mouse
// tracking are off, so rows are not highlighted under the pointer. The palette fixes black text on
// white whatever the window's colours are.
void setUpFileList(QTableView* view) {
    setUpReportList(view);
    view->setShowGrid(true);
    view->setSortingEnabled(false);
    view->setMouseTracking(false);
    view->viewport()->setAttribute(Qt::WA_Hover, false);
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    QPalette p = view->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    view->setPalette(p);
}

}  // namespace

WindowControls buildControls(MainWindow& w) {
    installAccessibleInterfaces();
    w.setWindowTitle(QStringLiteral("Kelmora  " KELMORA_VERSION));
    w.setWindowIcon(QIcon(QStringLiteral(":/kelmora/kelmora.png")));
    w.setFont(programFont());
    w.setStyleSheet(windowStyleSheet());

    WindowControls controls;
    QHash<QString, QWidget*> built;
    QHash<QString, CanvasPages*> pagesOf;  // by the tab control's name
    // The empty name maps to the window, so rows whose container is "" are placed on it.
    built.insert(QString(), &w);
    for (const ControlSpec& s : controlTable()) {
        const QString name = QString::fromUtf8(s.name);
        const QString container = QString::fromUtf8(s.container);
        QWidget* parent = built.value(container);
        // A container not yet built stops debug builds here; other builds skip the row, and with
        // it the row's binding.
        Q_ASSERT_X(parent, "buildControls", s.name);
        if (!parent) continue;
        QWidget* c;
        if (s.kind == ControlKind::Page) {
            // One CanvasPages is made per tab control, at its first Page row, and is found again
            // by the tab control's name for later pages. The static_cast relies on a Page row's
            // container being a TabControl row.
            CanvasPages*& pages = pagesOf[container];
            if (!pages) pages = new CanvasPages(static_cast<QTabWidget*>(parent));
            c = pages->add(s.name, s.caption);
        } else {
            c = makeControl(s, parent);
            c->setObjectName(name);
            c->setGeometry(s.x, s.y, s.width, s.height);
            // Runs after setGeometry, so the label is fitted at the row's size.
            if (auto* label = qobject_cast<QLabel*>(c)) fitWrappedCaption(label);
            // Group boxes are left out because their colour is already on the caption through the
            // style sheet, and a palette colour would pass down to the controls inside them.
            if (s.kind != ControlKind::GroupBox) setTextColour(c, s.textColour);
        }
        // Pages are registered under their own names as well, so controls on a page find it as
        // their parent.
        built.insert(name, c);
        if (s.bind) s.bind(controls, c);
    }

    // Both are used straight away below and by the handlers, so a table that binds neither ends
    // the program here rather than failing later.
    if (!controls.pages || !controls.fileList) qFatal("the control table binds no tab control or no file list");
    // The window opens on page "删除".
    controls.pages->setCurrentIndex(1);
    setUpFileList(controls.fileList);
    return controls;
}

}  // namespace kelmora
