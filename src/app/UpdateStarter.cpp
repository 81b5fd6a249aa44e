#include "app/MainWindow.h"
#include "app/Wiring.h"

namespace kelmora {

void startUpdateCheck(MainWindow& w) {
    (void)w;  // the update check starts here once it exists
}

}  // namespace kelmora
