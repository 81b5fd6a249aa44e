#pragma once
// The load button's folder picker: Qt's dialog in the program; tests give the
// window one that answers without showing a dialog. The paths named on the
// command line, loaded once the window shows.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace kelmora {

class MainWindow;

// Shows a modal folder picker with the given instruction as its title, open
// at `start`; gives the folder picked, or an empty string when the user
// cancelled.
using FolderPicker = std::function<QString(QWidget* owner, const QString& title, const QString& start)>;

// Qt's folder dialog.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& start);

// Where the picker opens: the folder last loaded with it or named on the
// command line, kept in the program's settings (kelmora/kelmora.conf in the
// user's configuration folder) from one run to the next; the home folder when
// none is kept or it is gone.
QString pickerStartFolder();

// Loads the files and folders named on the command line once the window
// shows, as loadNamedPaths does. Nothing for none.
void loadWhenShown(MainWindow& window, const QList<QByteArray>& paths);

}  // namespace kelmora
