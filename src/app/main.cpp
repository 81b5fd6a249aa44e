/*
 * Starts up in order: memory setup, then the command line, which may end the run, then the display
 * check. Only after that come the Qt application and the window with its real services, which
 * loads the command-line paths once shown.
 */
#include <QApplication>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/LoadActions.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    kelmora::setUpMemory();
    // The command line first: --help and --version need no display.
    const kelmora::CommandLine line = kelmora::readCommandLine(argc, argv);
    if (line.exitCode) return *line.exitCode;
    if (const std::optional<QByteArray> why = kelmora::missingDisplay()) {
        std::fputs(why->constData(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    kelmora::setUpApplication(app);
    kelmora::runProgram(app, kelmora::WindowServices(),
                        [&line](kelmora::MainWindow& window) { kelmora::loadWhenShown(window, line.paths); });
}
