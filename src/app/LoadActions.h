#pragma once
// The load button's folder picker: Qt's dialog in the program; tests give the
// window one that answers without showing a dialog.
#include <QString>
#include <functional>

class QWidget;

namespace kelmora {

// Shows a modal folder picker with the given instruction as its title; gives
// the folder picked, or an empty string when the user cancelled.
using FolderPicker = std::function<QString(QWidget* owner, const QString& title)>;

// Qt's folder dialog.
QString BrowseForFolder(QWidget* owner, const QString& title);

}  // namespace kelmora
