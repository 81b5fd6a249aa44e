#include "apply/Recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <vector>

#include "filelist/LookAhead.h"

namespace kelmora {
namespace {

bool ourTemporary(const FileName& name) { return name.bytes().startsWith(".kelmora-rename-"); }

// Puts right what a fallback step of a rename left half done.
void settleIntent(Journal& journal, const BatchRecordData& r, const Intent& intent, const std::vector<int>& fds,
                  RenameSystem& sys) {
    const JournalStep* step = r.stepAt(intent.seq);
    if (!step) return;
    const int fd = fds[size_t(step->folder)];
    switch (intent.kind) {
    case IntentKind::Link: {
        // Both names lead to one file, the batch's: the step did not finish,
        // and the file keeps the name it had before it.
        const std::optional<FileFacts> a = lookUpFile(fd, intent.a), b = lookUpFile(fd, intent.b);
        if (a && b && a->device == b->device && a->inode == b->inode && step->identity.matches(*a))
            sys.unlinkat(fd, intent.b.c_str(), 0);
        break;
    }
    case IntentKind::Placeholder: {
        const std::optional<FileFacts> b = lookUpFile(fd, intent.b);
        if (!b || !S_ISREG(b->mode) || b->size != 0) break;
        if (intent.inode != 0 && b->inode == intent.inode) {
            sys.unlinkat(fd, intent.b.c_str(), 0);
        } else if (intent.inode == 0) {
            // Cut short between making the placeholder and writing down its
            // inode: nothing proves the empty file ours, so it stays, and
            // the user is told where it is.
            journal.note(
                QStringLiteral("恢复时留下了一个空文件，可能是中断的改名占位用的，请确认后自行删除：%1")
                    .arg(QFile::decodeName(r.folders[size_t(step->folder)].path + intent.b.bytes().toByteArray())));
        }
        break;
    }
    case IntentKind::Moved: break;
    }
    // A file left under a name of our own goes back to the name it had.
    for (const FileName* name : {&intent.a, &intent.b})
        if (ourTemporary(*name) && holdsFile(fd, *name, step->identity)) renameNoReplace(fd, *name, step->from, sys);
}

}  // namespace

std::vector<Interrupted> recoverInterrupted(Journal& journal, RenameSystem& sys) {
    std::vector<Interrupted> found;
    for (qint64 id : journal.unclosed()) {
        const std::optional<BatchRecordData> r = journal.read(id);
        if (!r || r->writerRunning()) continue;
        const std::vector<int> fds = openRecordedFolders(r->folders);
        for (const Intent& intent : r->intents) settleIntent(journal, *r, intent, fds, sys);

        qint64 renamed = 0;
        std::vector<qint64> notRenamed;
        {
            // Steps whose outcome the record does not know: the file under
            // its new name is the batch's file renamed. Looked at many at a
            // time where each look is a round trip.
            // bench_window, 2,000 files on a 1 ms share, a batch killed halfway: the question 62 ms after start, not
            // 2,356.
            const auto unknown = [&](const JournalStep& step) {
                return step.seq > r->doneUpTo && step.seq <= r->horizon;
            };
            std::vector<quint8> holds(r->steps.size());  // 1: the file is there renamed
            LookAhead ahead(r->steps.size(), [&](size_t i) {
                const JournalStep& step = r->steps[i];
                if (unknown(step)) holds[i] = holdsFile(fds[size_t(step.folder)], step.to, step.identity) ? 1 : 0;
            });
            for (size_t i = 0; i < r->steps.size() && r->steps[i].seq <= r->horizon; ++i) {
                const JournalStep& step = r->steps[i];
                if (!unknown(step)) {
                    renamed += r->renamed(step) ? 1 : 0;
                    continue;
                }
                ahead.wait(i);
                if (holds[i])
                    ++renamed;
                else
                    notRenamed.push_back(step.seq);
            }
        }
        closeFolders(fds);
        // A batch that renamed nothing leaves nothing to undo, and no record.
        if (renamed == 0)
            journal.drop(id);
        else if (!journal.closeInterrupted(id, r->horizon, notRenamed, renamed))
            continue;
        Interrupted i{r->summary, renamed};
        i.batch.closed = i.batch.interrupted = true;
        i.batch.renamed = renamed;
        found.push_back(i);
    }
    return found;
}

}  // namespace kelmora
