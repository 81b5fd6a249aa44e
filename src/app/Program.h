#pragma once
// The program from its first window to its end, shared by main() and the
// tests that run the whole program in a child process.
#include <functional>

#include "app/WindowServices.h"

class QApplication;

namespace kelmora {

class MainWindow;

// How the C library keeps the heap; first thing in main(), before any
// thread starts.
void setUpMemory();

// Sets the application's names, style, font, and Qt's own Chinese texts.
void setUpApplication(QApplication& app);

// Creates the character routines' host, shows the main window with the
// services given (calling shown(window) first, when given), runs until the window is closed,
// releases the host and ends the process with the loop's exit code. Nothing
// still running is waited for: not the update check, not a name lookup the
// network layer has started for it. The program writes no file of its own,
// so nothing is lost by ending this way.
[[noreturn]] void runProgram(QApplication& app, const WindowServices& services = WindowServices(),
                             const std::function<void(MainWindow&)>& shown = {});

}  // namespace kelmora
