#include <QApplication>

#include "app/Program.h"

int main(int argc, char** argv) {
    kelmora::SetUpMemory();
    QApplication app(argc, argv);
    kelmora::SetUpApplication(app);
    kelmora::RunProgram(app);
}
