#pragma once
// The history of renaming batches, kept on disk so that a batch can be
// undone after the window has closed, and worked out after a crash in the
// middle of one. One SQLite database under $XDG_STATE_HOME/kelmora/ (folder
// 0700, files 0600).
//
// A batch's plan is written, synced to disk together with its folder, before
// its first rename: for each step its folder (path, device, inode), the
// file's identity, its present and its new name as the file system holds
// them. Outcomes follow in groups: a group's commit says that every step up
// to one number has its outcome recorded, and that the batch goes no further
// than a horizon before its next commit; so after a crash only the steps
// between the two are looked up on disk. The end of the batch closes the
// record.
#include <sys/types.h>
#include <QByteArray>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "filelist/DiskName.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kelmora {

enum class JournalCommand : int { Apply = 1, Restore = 2, Extension = 3, Undo = 4 };

// What a look at a name shows of its file (statx, links not followed).
struct FileFacts {
    quint64 device = 0, inode = 0;
    quint32 mode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 birthNs = 0;  // 0: the file system keeps none
};
std::optional<FileFacts> lookUpFile(int dirFd, const FileName& name);

// How a file is known again. Where inodes last, by its inode, and by its
// birth time where the file system keeps one (an inode number freed by a
// removal is given to the next new file); on FAT and exFAT, whose numbers
// are made up anew by the driver, by its size and modification time at the
// name the record gives.
struct FileIdentity {
    bool byName = false;
    quint64 inode = 0;  // 0 with byName false: not known, never renamed by an undo
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 birthNs = 0;  // 0: not known

    bool known() const { return byName || inode != 0; }
    static FileIdentity of(const FileFacts& file, bool byName);
    // Whether the file is this one.
    bool matches(const FileFacts& file) const;
};

// Whether files of the folder open as dirFd are known by name, size and
// time rather than by inode (FAT, exFAT).
bool identifiesByName(int dirFd);

struct JournalFolder {
    QByteArray path;  // ending in '/'
    quint64 device = 0;
    quint64 inode = 0;
};

// A record's folders opened again (O_PATH), each only while it is still the
// folder the record names; -1 otherwise.
std::vector<int> openRecordedFolders(const std::vector<JournalFolder>& folders);
void closeFolders(const std::vector<int>& fds);
// Whether the name in the folder open as dirFd holds that file.
bool holdsFile(int dirFd, const FileName& name, const FileIdentity& identity);

struct JournalStep {
    qint64 seq = 0;  // order in the batch
    int folder = 0;  // index in the batch's folders
    FileName from, to;
    FileIdentity identity;
};

// One batch as the history shows it.
struct BatchSummary {
    qint64 id = 0;
    qint64 started = 0;  // seconds since 1970, UTC
    JournalCommand command = JournalCommand::Apply;
    QByteArray folder;    // its first folder's path
    int folderCount = 0;  // how many folders it touched
    qint64 renamed = 0;
    qint64 undoes = 0;  // the batch an undo undid; 0 for others
    bool closed = false;
    bool interrupted = false;  // found unclosed after a crash, closed at start-up
    bool undone = false;       // an undo of it exists that has not been undone itself
};

// What a fallback step of the rename is about to do, for start-up recovery.
enum class IntentKind : int {
    Link = 1,         // a hard link of `a` under the name `b`, then `a` goes
    Placeholder = 2,  // an empty file reserved under `b`, then a plain rename onto it
    Moved = 3,        // a rename of `a` to `b`, a name of our own on the way
};

struct Intent {
    qint64 seq = 0;
    IntentKind kind = IntentKind::Link;
    FileName a, b;
    quint64 inode = 0;  // the placeholder's, once made
};

// A batch's whole record, read back.
struct BatchRecordData {
    BatchSummary summary;
    std::vector<JournalFolder> folders;
    std::vector<JournalStep> steps;  // in order
    std::vector<qint64> failed;      // seqs without a rename, sorted
    qint64 doneUpTo = -1;            // every step up to this one has its outcome recorded
    qint64 horizon = -1;             // no step beyond this one was tried
    std::vector<Intent> intents;
    qint64 pid = 0, pidStart = 0;
    QByteArray boot;
    bool renamed(const JournalStep& step) const;  // known renamed, from the record alone
    // The step of that number; nothing when the record has none.
    const JournalStep* stepAt(qint64 seq) const;
    // Whether the program that wrote the record still runs.
    bool writerRunning() const;
};

// The plan checksum, over the batch's command and time, its folders and its
// packed steps, kept with the batch: a record whose bytes changed is known.
class PlanChecksum {
public:
    void add(QByteArrayView bytes);
    void add(qint64 value);
    quint64 value() const { return h_; }

private:
    quint64 h_ = 14695981039346656037ull;
};

class BatchRecord;

class Journal {
public:
    // The journal in `folder` (created 0700 when missing). Disabled (never
    // usable) when `folder` is empty.
    explicit Journal(const QByteArray& folder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The program's journal: under $XDG_STATE_HOME/kelmora (or
    // ~/.local/state/kelmora), opened again when the variable changes.
    // KELMORA_NO_JOURNAL=1 turns it off (for benchmarks side by side).
    static Journal& program();
    // The folder the program's journal lives in.
    static QByteArray programFolder();

    bool disabled() const { return disabled_; }
    // Whether batches can be recorded; when not, why (one line's text).
    bool usable();
    QString problem() const { return problem_; }
    // Lines about records passed over (damaged, from a newer version), each
    // said once; taken by the caller.
    std::vector<QString> takeNotes();

    // Starts recording a batch; nothing when the journal cannot take it
    // (problem() says why).
    std::unique_ptr<BatchRecord> begin(JournalCommand command, qint64 undoes = 0);

    // The newest batches first, at most `most`.
    std::vector<BatchSummary> history(int most = 100);
    // A batch's record; nothing (with a note) when it is damaged, from a
    // newer version, or gone.
    std::optional<BatchRecordData> read(qint64 id);
    // Batches never closed.
    std::vector<qint64> unclosed();
    // Closes a batch found unclosed at start: its outcomes as worked out from
    // the disk (renamed: the seqs renamed among those not known before).
    bool closeInterrupted(qint64 id, qint64 horizon, const std::vector<qint64>& notRenamed, qint64 renamedCount);
    // Deletes the whole history.
    bool clear();

    sqlite3* db() { return db_; }
    // Drops batches beyond 90 days and beyond the newest 100.
    void prune();
    // Drops one batch's record.
    void drop(qint64 id);
    void fail(const QString& why);
    // A line about a record passed over, said once a run.
    void note(const QString& line) {
        if (!said_.contains(line)) notes_.push_back(line);
        said_.insert(line);
    }
    bool exec(const char* sql);
    int syncFolder();
    // Moves what the log holds into the database, on a thread of its own.
    void checkpointLater();
    // The size of the write-ahead log.
    qint64 logBytes() const;

private:
    bool open();
    void close();

    QByteArray folder_;
    QByteArray file_;
    bool disabled_ = false;
    bool tried_ = false;
    sqlite3* db_ = nullptr;
    QString problem_;
    std::vector<QString> notes_;
    QSet<QString> said_;
};

// One batch being recorded.
class BatchRecord {
public:
    BatchRecord(Journal& journal, qint64 id);
    ~BatchRecord();
    BatchRecord(const BatchRecord&) = delete;
    BatchRecord& operator=(const BatchRecord&) = delete;

    qint64 id() const { return id_; }
    // The plan: every folder, then the steps in order.
    int addFolder(const JournalFolder& folder);
    void addStep(qint64 seq, int folder, const FileName& from, const FileName& to, const FileIdentity& identity);
    // Commits the steps added so far and syncs them, file and folder, to
    // disk: every step of the plan up to number `upTo` is then on disk. The
    // first commit also holds the batch and its folders. False when it could
    // not: a first commit's record is then dropped and the batch not
    // recorded; after a later one the batch goes on unrecorded (ok() false).
    static constexpr qint64 kWholePlan = std::numeric_limits<qint64>::max();
    bool commitPlan(qint64 upTo = kWholePlan);
    // The rest of a large plan is written on a thread of its own while the
    // renames begin: `write` adds the steps and commits them as it goes,
    // and returns early once its argument is set. aim() waits until its
    // step is on disk, so no file is renamed before its step is recorded.
    void writeRestOfPlan(std::function<void(const std::atomic<bool>& stop)> write);
    // Stops that thread and waits for it; what it committed stays.
    void stopWritingPlan();
    bool ok() const { return ok_; }

    // Before a step's rename: waits until the step is on disk; commits the
    // outcomes so far when the step lies beyond the horizon. Renames in
    // different folders may aim from several threads at once, in any order.
    void aim(qint64 seq);
    // The outcomes in plan order, each step's once.
    void outcome(qint64 seq, bool renamed);
    // Before a fallback step of step seq's rename: gives the intent's
    // number, for its placeholder's inode once that is made.
    qint64 intent(qint64 seq, IntentKind kind, QByteArrayView a, QByteArrayView b);
    void placeholderMade(qint64 intent, quint64 inode);

    // Ends the record: the outcomes, the count renamed. Synced.
    void close(qint64 renamedCount, bool stopped);

    // Steps between two commits of outcomes.
    static constexpr qint64 kGroup = 4096;
    // The write-ahead log's size from which a large batch's close moves it
    // into the database.
    static constexpr qint64 kLogBytes = qint64(64) << 20;

private:
    void commitOutcomes(qint64 upTo);
    void flushPart();
    bool step(sqlite3_stmt* statement);

    Journal& journal_;
    qint64 id_;
    std::atomic<bool> ok_ = true;
    bool closed_ = false;
    sqlite3_stmt* folderInsert_ = nullptr;
    sqlite3_stmt* failedInsert_ = nullptr;
    PlanChecksum checksum_;
    int folders_ = 0;
    QByteArray pending_;                   // the steps of the part being filled, packed
    JournalStep prev_{-1, 0, {}, {}, {}};  // the step packed last in the part
    qint64 pendingSteps_ = 0;
    std::vector<std::pair<QByteArray, qint64>> unsaved_;  // packed parts not yet committed, with their steps
    qint64 parts_ = 0;
    bool planBegun_ = false;    // the first commit of the plan made
    qint64 planUpTo_ = -1;      // every step up to this one is on disk
    bool planWriting_ = false;  // a thread still writes the plan
    std::condition_variable planWritten_;
    std::atomic<bool> stopPlan_ = false;
    std::thread planWriter_;
    qint64 steps_ = 0;
    qint64 horizon_ = -1;
    qint64 lastOutcome_ = -1;
    qint64 intents_ = 0;
    std::vector<qint64> failed_;                     // not yet committed
    std::optional<std::pair<qint64, int>> closing_;  // renamed, stopped: set by close()
    // On a slow file system the renames (aim, intents) run on threads of
    // their own, one for each folder under way, while the window's thread
    // hands in the outcomes; the plan's last steps may be written on another.
    // The record's state is shared under this lock.
    std::mutex mutex_;
    // The database, taken after mutex_ where both are needed; the plan's
    // thread holds it alone while it commits, so the renames wait for it
    // only when they commit outcomes too.
    std::mutex dbMutex_;
};

}  // namespace kelmora
