#pragma once
// A control of the window picked by what it does, for rows of test data.
#include <QAbstractButton>
// The kinds of button among the window's typed controls, complete so that
// they pass as QAbstractButton*.
#include <QCheckBox>
#include <QList>
#include <QMetaType>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "app/WindowControls.h"

namespace kelmora::test {

using ButtonPick = std::function<QAbstractButton*(const WindowControls&)>;
using ButtonPicks = QList<ButtonPick>;
using WidgetPick = std::function<QWidget*(const WindowControls&)>;

}  // namespace kelmora::test

// The button at that path of the window's controls, e.g. PICK(remove.preview).
#define PICK(member) \
    kelmora::test::ButtonPick([](const kelmora::WindowControls& c) -> QAbstractButton* { return c.member; })

// Any control at that path, e.g. PICK_WIDGET(fileList).
#define PICK_WIDGET(member) \
    kelmora::test::WidgetPick([](const kelmora::WindowControls& c) -> QWidget* { return c.member; })

Q_DECLARE_METATYPE(kelmora::test::ButtonPick)
Q_DECLARE_METATYPE(kelmora::test::ButtonPicks)
Q_DECLARE_METATYPE(kelmora::test::WidgetPick)
