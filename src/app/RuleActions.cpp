#include "app/MainWindow.h"
#include "app/Wiring.h"

namespace kelmora {

void wireRules(MainWindow& w) {
    (void)w;  // handlers come with their commands
}

}  // namespace kelmora
