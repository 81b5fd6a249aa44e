#include <QApplication>

#include "app/MainWindow.h"
#include "text/TextScript.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The character routines' host lives from here to the end of the program.
    kelmora::CreateTextScript();
    int rc = 0;
    {
        kelmora::MainWindow window;
        window.show();
        rc = app.exec();
    }
    kelmora::ReleaseTextScript();
    return rc;
}
