#include "app/MainWindow.h"
#include "app/Wiring.h"

namespace kelmora {

void wireApply(MainWindow& w) {
    (void)w;  // handlers come with their commands
}

}  // namespace kelmora
