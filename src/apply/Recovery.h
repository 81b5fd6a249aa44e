#pragma once
// Start-up after a crash: the batches whose record was never closed, and
// what of them happened, worked out from the record and the disk.
#include <vector>

#include "apply/Journal.h"
#include "apply/RenameFile.h"

namespace kelmora {

struct Interrupted {
    BatchSummary batch;  // closed now, marked interrupted
    qint64 renamed = 0;  // its files renamed, as the disk shows them
};

// For each batch never closed whose program has ended: finishes or undoes
// the fallback step a crash cut short (a file found under both the names of
// a hard link keeps the one it had before the step; an empty placeholder the
// record reserved, still empty and still ours by inode, goes; a file left
// under a name of our own goes back to its name from before the batch),
// looks up on disk the steps whose outcome was not recorded yet, and closes
// the record with what it found (or drops it, when no file was renamed). A record that cannot be read is passed over
// (the journal notes why) and never acted on.
std::vector<Interrupted> recoverInterrupted(Journal& journal, RenameSystem& sys = realRenameSystem());

}  // namespace kelmora
