#pragma once
// What the window takes from outside it: the folder picker of 载入文件目录
// and the update check. The program runs with the real ones; tests give
// their own, so that no dialog shows and no server but theirs is asked.
#include "app/LoadActions.h"
#include "app/UpdateStarter.h"

namespace kelmora {

struct WindowServices {
    FolderPicker pickFolder = BrowseForFolder;
    UpdateCheckHooks updateCheck = realUpdateCheckHooks();
};

}  // namespace kelmora
