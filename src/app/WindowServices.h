#pragma once
// What the window takes from outside it: the folder picker of 载入文件目录,
// the update check and the system calls of the renames. The program runs with the real ones; tests give
// their own, so that no dialog shows and no server but theirs is asked.
#include "app/LoadActions.h"
#include "app/UpdateStarter.h"
#include "apply/RenameFile.h"

namespace kelmora {

struct WindowServices {
    FolderPicker pickFolder = BrowseForFolder;
    UpdateCheckHooks updateCheck = realUpdateCheckHooks();
    RenameSystem* renames = &realRenameSystem();
};

}  // namespace kelmora
