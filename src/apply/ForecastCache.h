#pragma once
// The folders the apply forecast needs, read from disk, and kept between
// forecasts so that a change of check marks alone does not list every folder
// again: a folder whose own stat is unchanged since it was read still holds
// the same names.
#include <QHash>

#include "apply/FolderScan.h"
#include "apply/FolderState.h"
#include "apply/RenamePlan.h"
#include "filelist/FileListModel.h"

namespace kelmora {

class ForecastCache {
public:
    // A folder read less than `settleMs` after its last change is read again
    // next time even with its stat unchanged: a second change within the same
    // tick of the file system's clock would not show in the stat (and some
    // file systems count time in whole seconds, or two).
    explicit ForecastCache(qint64 settleMs = 3000) : settleNs_(settleMs * 1000000) {}

    // The states of the folders of a plan's steps, each folder read once
    // however many texts name it. With `reuse`, a folder read before and
    // settled since is taken as it was while its stat (device, inode,
    // modification and change time) is unchanged: one stat per folder text.
    // Without, every folder is read afresh. A folder text that names no
    // folder gets no state; one that leads to another folder than the load
    // met there is listed as changed and not read. Only the folders of this
    // forecast are kept for the next.
    FolderStates read(const RenamePlan& plan, bool reuse);

    // Folders read from disk so far (listed, or opened to look names up
    // because they cannot be listed).
    int reads() const { return reads_; }

private:
    bool settled(const FolderScan& scan) const;

    qint64 settleNs_;
    QHash<FolderId, FolderScan> scans_;
    int reads_ = 0;
};

}  // namespace kelmora
