#include <QApplication>

#include "app/Program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelmora::SetUpApplication(app);
    kelmora::RunProgram(app);
}
