/*
 * Records each rename batch in an SQLite database in the user's state folder: the folders it acts
 * in, its planned steps, which steps failed, how far it got, and its intents, so a batch can be
 * listed, checked and undone later. Journal opens the database (creating the folder and file, and
 * setting aside a damaged file once), hands out BatchRecords through begin, and reads records
 * back, verifying a running checksum over folders and packed plan parts. A BatchRecord is created
 * inside the transaction begin leaves open, and its first commitPlan ends that transaction. Steps
 * are delta-packed into parts of kGroup steps, while outcomes are kept in memory and written when
 * aim moves the horizon or close ends the batch. mutex_ guards progress shared with the
 * plan-writer thread and dbMutex_ guards the connection; the helpers at the top check whether a
 * folder still holds a recorded file, by inode or, on FAT-like filesystems, by size and time.
 */
#include "apply/Journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "apply/FileSystemRules.h"
#include "apply/JournalText.h"

namespace kelmora {
namespace {

// The record's layout; a record (or a file) of a higher number is a newer
// program's and is never acted on.
constexpr int kVersion = 1;
// Ninety days in seconds; prune drops closed batches that started before now minus this.
constexpr qint64 kKeepSeconds = 90LL * 24 * 3600;
// prune also drops closed batches outside the newest this many ids, open batches counting toward
// the hundred.
constexpr int kKeepBatches = 100;

// done_upto and horizon start at -1, meaning no step yet. Folder idx and plan part are numbered
// from 0 with no gaps, and read treats a gap as damage. Intent n is the per-batch counter from
// BatchRecord::intent.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS batch(id INTEGER PRIMARY KEY, version INTEGER NOT NULL, started INTEGER NOT NULL,"
    " command INTEGER NOT NULL, undoes INTEGER NOT NULL DEFAULT 0, pid INTEGER, pidstart INTEGER, boot BLOB,"
    " steps INTEGER NOT NULL DEFAULT 0, checksum INTEGER, done_upto INTEGER NOT NULL DEFAULT -1,"
    " horizon INTEGER NOT NULL DEFAULT -1, closed INTEGER NOT NULL DEFAULT 0, interrupted INTEGER NOT NULL DEFAULT 0,"
    " stopped INTEGER NOT NULL DEFAULT 0, renamed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS folder(batch INTEGER, idx INTEGER, path BLOB, dev INTEGER, ino INTEGER,"
    " PRIMARY KEY(batch, idx)) WITHOUT ROWID;"
    // The steps, packed a group at a time (see packStep).
    "CREATE TABLE IF NOT EXISTS plan(batch INTEGER, part INTEGER, steps INTEGER, data BLOB,"
    " PRIMARY KEY(batch, part)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS failed(batch INTEGER, seq INTEGER, PRIMARY KEY(batch, seq)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS intent(batch INTEGER, n INTEGER, seq INTEGER, kind INTEGER, a BLOB, b BLOB,"
    " ino INTEGER, PRIMARY KEY(batch, n)) WITHOUT ROWID;";

// A prepared statement, finalized when it goes.
class Statement {
public:
    // If db is null or preparation fails, s_ stays null: row and run then return false, and
    // finalizing null does nothing.
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    Statement& bind(int i, qint64 v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // SQLITE_STATIC does not copy, so the viewed bytes must outlive the step. A null view is bound
    // as an empty blob rather than SQL NULL.
    Statement& bind(int i, QByteArrayView v) {
        sqlite3_bind_blob(s_, i, v.data() ? v.data() : "", int(v.size()), SQLITE_STATIC);
        return *this;
    }
    // row does not reset, so repeated calls walk the result rows in order.
    bool row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
    // run resets after its one step, so the same statement can be rebound and run again, as the
    // insert loops do.
    bool run() {
        if (!s_) return false;
        const int rc = sqlite3_step(s_);
        sqlite3_reset(s_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    qint64 integer(int c) const { return sqlite3_column_int64(s_, c); }
    // A NULL value or a zero-length blob both come back as an empty QByteArray.
    QByteArray blob(int c) const {
        const void* p = sqlite3_column_blob(s_, c);
        return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s_, c)) : QByteArray();
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks
// since boot. With the boot's id, a process number that names the same
// process.
qint64 processStart(qint64 pid) {
    // Returns -1 if the process is gone or the line is malformed; callers compare the result to a
    // recorded value.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // The last ')' is used because the command name inside the parentheses may itself hold spaces
    // or parentheses; paren + 2 skips ") ".
    const qsizetype paren = stat.lastIndexOf(')');
    if (paren < 0) return -1;
    const QList<QByteArray> fields = stat.mid(paren + 2).split(' ');
    // After the name: field 3 is the first; field 22 is index 19.
    return fields.size() > 19 ? fields[19].toLongLong() : -1;
}

// Trimmed of its newline; empty if unreadable. Read once and cached by its callers.
QByteArray bootId() {
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Creates the folder and its missing parents, mode 0700.
bool makeFolders(const QByteArray& path) {
    // On an existing path it succeeds only for a directory, setting errno to 0, or to ENOTDIR so
    // the caller can report it.
    struct stat info;
    if (::stat(path.constData(), &info) == 0) {
        errno = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        return S_ISDIR(info.st_mode);
    }
    // Recurses on the parent first. slash > 0 stops at the root, so "/a/b" makes "/a", then
    // "/a/b".
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolders(path.left(slash))) return false;
    // EEXIST is accepted because another process may make the same folder between the stat and the
    // mkdir.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// A part's steps packed, each against the one before it in the part (the
// first against nothing): its number and its file's inode, size and times
// as differences (zigzag LEB128), its present name as the bytes it shares
// with the one before and the rest, its new name as what it shares with its
// present name at the start and at the end and the bytes between.
void putNumber(QByteArray& out, quint64 v) {
    // Seven bits at a time, lowest first, with the high bit set on every byte but the last. For
    // example, 300 is written as 0xAC 0x02.
    do {
        const quint8 b = quint8(v & 0x7f);
        v >>= 7;
        out.append(char(v ? b | 0x80 : b));
    } while (v);
}

// Advances at past what it reads. Returns false if the data ends mid-number or no final byte
// appears within ten bytes.
bool getNumber(const QByteArray& in, qint64& at, quint64& v) {
    v = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const quint8 b = quint8(in[at++]);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The difference is taken modulo 2^64, then zigzagged so small negatives stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. For example, now 5 and before 7 give d = -2, which is written as the single
// byte 3.
void putDifference(QByteArray& out, quint64 now, quint64 before) {
    const qint64 d = qint64(now - before);
    putNumber(out, (quint64(d) << 1) ^ quint64(d >> 63));
}

// Undoes the zigzag: ~(z & 1) + 1 is 0 for even z and all ones for odd z. z = 3 gives 1 XOR all
// ones = -2, and before 7 then gives 5.
bool getDifference(const QByteArray& in, qint64& at, quint64 before, quint64& now) {
    quint64 z;
    if (!getNumber(in, at, z)) return false;
    now = before + ((z >> 1) ^ (~(z & 1) + 1));
    return true;
}

// Length of the common prefix, at most the shorter length.
qsizetype sharedHead(QByteArrayView a, QByteArrayView b) {
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

// Fields in order: seq delta, folder, prefix shared with the previous from plus the remaining
// bytes, then head, tail and middle for to, the byName flag, and four identity deltas. unpackStep
// must read them in exactly this order.
void packStep(QByteArray& out, const JournalStep& s, const JournalStep& prev) {
    const QByteArrayView from = s.from.bytes(), to = s.to.bytes();
    putDifference(out, quint64(s.seq), quint64(prev.seq));
    putNumber(out, quint64(s.folder));
    const qsizetype shared = sharedHead(prev.from.bytes(), from);
    putNumber(out, quint64(shared));
    putNumber(out, quint64(from.size() - shared));
    out.append(from.sliced(shared));
    // Example: from "IMG_001.jpg" and to "Trip 001.jpg" give head 0 and tail 7 ("001.jpg"), so
    // only the middle "Trip " (5 bytes) is stored.
    const qsizetype most = std::min(from.size(), to.size());
    const qsizetype head = sharedHead(from, to);
    qsizetype tail = 0;
    while (tail < most - head && from[from.size() - 1 - tail] == to[to.size() - 1 - tail]) ++tail;
    // The tail loop is capped at most - head, so head and tail never overlap in the shorter name
    // and the middle length below cannot go negative.
    putNumber(out, quint64(head));
    putNumber(out, quint64(tail));
    putNumber(out, quint64(to.size() - head - tail));
    out.append(to.sliced(head, to.size() - head - tail));
    putNumber(out, s.identity.byName ? 1 : 0);
    putDifference(out, s.identity.inode, prev.identity.inode);
    putDifference(out, quint64(s.identity.size), quint64(prev.identity.size));
    putDifference(out, quint64(s.identity.mtimeNs), quint64(prev.identity.mtimeNs));
    putDifference(out, quint64(s.identity.birthNs), quint64(prev.identity.birthNs));
}

// Length-prefixed bytes. A length larger than what remains is rejected, so a damaged count cannot
// read past the end.
bool getBytes(const QByteArray& in, qint64& at, QByteArray& bytes) {
    quint64 n = 0;
    if (!getNumber(in, at, n) || n > quint64(in.size() - at)) return false;
    bytes = in.mid(at, qsizetype(n));
    at += qint64(n);
    return true;
}

// prev must be the step just unpacked from the same part, or a default step with seq -1 for the
// part's first. s is written only when every field decodes and the shared, head + tail and folder
// bounds hold.
bool unpackStep(const QByteArray& in, qint64& at, JournalStep& s, const JournalStep& prev) {
    quint64 seq, folder, shared, head, tail, byName, inode, size, mtime, birth;
    QByteArray rest, middle;
    if (!getDifference(in, at, quint64(prev.seq), seq) || !getNumber(in, at, folder) || !getNumber(in, at, shared) ||
        shared > quint64(prev.from.bytes().size()) || !getBytes(in, at, rest))
        return false;
    // Rebuilds the present name as the shared prefix of the previous name plus the stored rest.
    const QByteArray from = prev.from.bytes().first(qsizetype(shared)).toByteArray() + rest;
    if (!getNumber(in, at, head) || !getNumber(in, at, tail) || !getBytes(in, at, middle) ||
        !getNumber(in, at, byName) || !getDifference(in, at, prev.identity.inode, inode) ||
        !getDifference(in, at, quint64(prev.identity.size), size) ||
        !getDifference(in, at, quint64(prev.identity.mtimeNs), mtime) ||
        !getDifference(in, at, quint64(prev.identity.birthNs), birth) || folder > 0x7fffffff ||
        head + tail > quint64(from.size()))
        return false;
    s.from = FileName(from);
    // head + tail was checked against from's size, so the two slices lie within the present name.
    s.to = FileName(from.left(qsizetype(head)) + middle + from.right(qsizetype(tail)));
    s.seq = qint64(seq);
    s.folder = int(folder);
    s.identity.byName = byName != 0;
    s.identity.inode = inode;
    s.identity.size = qint64(size);
    s.identity.mtimeNs = qint64(mtime);
    s.identity.birthNs = qint64(birth);
    return true;
}

}  // namespace

// Returns one descriptor per recorded folder in the same order, so step folder numbers index it
// directly. An entry is -1 where the path cannot be opened or now names a different directory
// (device or inode differ). The caller closes them with closeFolders.
std::vector<int> openRecordedFolders(const std::vector<JournalFolder>& folders) {
    std::vector<int> fds;
    for (const JournalFolder& f : folders) {
        // O_PATH gives a handle for the *at lookups without needing read permission on the folder.
        int fd = ::open(f.path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (fd >= 0 &&
            (::fstat(fd, &info) != 0 || quint64(info.st_dev) != f.device || quint64(info.st_ino) != f.inode)) {
            ::close(fd);
            fd = -1;
        }
        fds.push_back(fd);
    }
    return fds;
}

void closeFolders(const std::vector<int>& fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

// False when the name is absent, unreadable or the dirFd is -1, as well as on a mismatch.
bool holdsFile(int dirFd, const FileName& name, const FileIdentity& identity) {
    const std::optional<FileFacts> file = lookUpFile(dirFd, name);
    return file && identity.matches(*file);
}

// Looks at the entry itself: no symlink following, no automount. Returns nullopt for a negative
// dirFd, an empty name or any statx error.
std::optional<FileFacts> lookUpFile(int dirFd, const FileName& name) {
    struct statx st {};
    if (dirFd < 0 || name.isEmpty() ||
        statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0)
        return std::nullopt;
    FileFacts f;
    // Packs major and minor into one number, major in the high 32 bits.
    f.device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
    f.inode = st.stx_ino;
    f.mode = st.stx_mode;
    f.size = qint64(st.stx_size);
    // Nanoseconds since the epoch: seconds times 10^9 plus the nanosecond part.
    f.mtimeNs = qint64(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
    // Birth time is set only when the filesystem reports it; otherwise birthNs keeps whatever
    // FileFacts starts it with.
    if (st.stx_mask & STATX_BTIME) f.birthNs = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return f;
}

// A by-name identity stores inode and birth time as 0, so matches compares only size and
// modification time for it.
FileIdentity FileIdentity::of(const FileFacts& file, bool byName) {
    FileIdentity id;
    id.byName = byName;
    id.inode = byName ? 0 : file.inode;
    id.size = file.size;
    id.mtimeNs = file.mtimeNs;
    id.birthNs = byName ? 0 : file.birthNs;
    return id;
}

// By name: the same size and a modification time less than two seconds off either way, so 10.0 s
// recorded matches 11.9 s but not 12.0 s. Otherwise: a nonzero, equal inode, and equal birth times
// unless either side is 0 (unknown).
bool FileIdentity::matches(const FileFacts& file) const {
    // FAT keeps times to two seconds, exFAT to ten milliseconds, and a
    // driver may show a finer time until it reads the file's entry again.
    constexpr qint64 kFatTimeNs = 2000000000;
    if (byName) return file.size == size && std::abs(file.mtimeNs - mtimeNs) < kFatTimeNs;
    return inode != 0 && file.inode == inode && (birthNs == 0 || file.birthNs == 0 || file.birthNs == birthNs);
}

// The listed filesystem kinds are the ones whose files are told apart by name rather than by
// inode.
bool identifiesByName(int dirFd) {
    const QByteArrayView kind = rulesOfFolder(dirFd).kind;
    return kind == "vfat" || kind == "exfat" || kind == "exfat-fuse" || kind == "fat-fuse" || kind == "fusefat";
}

// A step counts as renamed when it is at or before doneUpTo and not listed in failed. The binary
// search needs failed sorted, as read loads it.
bool BatchRecordData::renamed(const JournalStep& step) const {
    return step.seq <= doneUpTo && !std::binary_search(failed.begin(), failed.end(), step.seq);
}

// Binary search, so steps must be in ascending seq order. Returns null when no step has that seq.
const JournalStep* BatchRecordData::stepAt(qint64 seq) const {
    const auto at =
        std::lower_bound(steps.begin(), steps.end(), seq, [](const JournalStep& s, qint64 n) { return s.seq < n; });
    return at != steps.end() && at->seq == seq ? &*at : nullptr;
}

// The recorded pid must be alive in this same boot with the same start tick. A pid reused after a
// reboot or by a later process therefore does not count as the writer.
bool BatchRecordData::writerRunning() const {
    static const QByteArray thisBoot = bootId();
    return pid > 0 && thisBoot == boot && processStart(pid) == pidStart;
}

// Mixed in 8-byte words in host byte order, then one final word even for empty input.
void PlanChecksum::add(QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        add(qint64(word));
    }
    // The final word combines the leftover bytes with the total length in its top byte.
    quint64 tail = quint64(n) << 56;  // the length ends the field: "ab","c" and "a","bc" differ
    std::memcpy(&tail, p, size_t(n));
    add(qint64(tail ^ (quint64(bytes.size()) << 56)));
}

// Order-dependent: read must feed command, started, each folder's path, device and inode, then
// each part's data, exactly as BatchRecord does.
void PlanChecksum::add(qint64 value) {
    h_ = (h_ ^ quint64(value)) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
}

// ---- the journal ----

Journal::Journal(const QByteArray& folder) : folder_(folder), disabled_(folder.isEmpty()) {
    // An empty folder disables the journal. Nothing touches the disk until the first usable()
    // call.
    if (!disabled_) file_ = folder_ + "/journal.sqlite";
}

Journal::~Journal() { close(); }

// KELMORA_NO_JOURNAL=1 gives an empty folder and so a disabled journal. XDG_STATE_HOME is used
// only when absolute; otherwise the state folder comes from HOME, or from the password entry when
// HOME is empty.
QByteArray Journal::programFolder() {
    if (qgetenv("KELMORA_NO_JOURNAL") == "1") return {};
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty())
            if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
        state = home + "/.local/state";
    }
    return state + "/kelmora";
}

// One shared instance, rebuilt when the folder derived from the environment changes. Replacing it
// destroys the old one and closes its connection.
Journal& Journal::program() {
    static std::unique_ptr<Journal> journal;
    const QByteArray folder = programFolder();
    if (!journal || journal->folder_ != folder) journal = std::make_unique<Journal>(folder);
    return *journal;
}

void Journal::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Keeps the reason and drops the connection. Since tried_ stays set, usable() returns false from
// then on.
void Journal::fail(const QString& why) {
    problem_ = why;
    close();
}

bool Journal::exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Returns 0 or the errno of the failing open or fsync.
int Journal::syncFolder() {
    const int fd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

// Runs at most once per Journal through usable(), because tried_ is set first.
bool Journal::open() {
    tried_ = true;
    if (disabled_) return false;
    if (!makeFolders(folder_)) {
        fail(journalWhy(folder_, errno));
        return false;
    }
    ::chmod(folder_.constData(), 0700);
    // The folder's own entry on disk too, for a folder made just now.
    const QByteArray parent = folder_.left(std::max<qsizetype>(1, folder_.lastIndexOf('/')));
    if (const int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // A second pass happens only after a damaged file has been moved aside.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Made by us first, so that SQLite's own files take its mode.
        const int fd = ::open(file_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // O_NOFOLLOW refuses a symlink in place of the journal file.
        if (fd < 0) {
            fail(journalWhy(folder_, errno));
            return false;
        }
        ::close(fd);
        // NOMUTEX: the connection is shared across threads only under BatchRecord's dbMutex_.
        if (sqlite3_open_v2(file_.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            fail(journalWhy(folder_, EIO, db_ ? sqlite3_errmsg(db_) : nullptr));
            return false;
        }
        // Waits up to three seconds for another connection's lock before an error.
        sqlite3_busy_timeout(db_, 3000);
        int version = 0;
        int rc = SQLITE_OK;
        {
            Statement v(db_, "PRAGMA user_version");
            if (v && v.row())
                version = int(v.integer(0));
            else
                rc = sqlite3_errcode(db_);
        }
        // A file marked with a higher version is left untouched and the journal is not used.
        if (rc == SQLITE_OK && version > kVersion) {
            fail(journalNewerFile(file_));
            return false;
        }
        // WAL, full sync on commit, manual checkpoints (see close), then the tables and the
        // version mark. Any failure falls through to the error handling below.
        if (rc == SQLITE_OK && exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
            exec("PRAGMA wal_autocheckpoint=0") && exec(kSchema) && exec("PRAGMA user_version=1"))
            return true;
        rc = sqlite3_errcode(db_);
        // Example: a journal.sqlite that is not a database is renamed to
        // journal-damaged-<seconds>.sqlite, its -wal and -shm files are deleted, and the loop
        // makes a fresh file.
        if ((rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) && attempt == 0) {
            // Passed over, kept aside for whoever wants to look at it; a
            // fresh journal takes its place.
            close();
            const QByteArray aside =
                folder_ + "/journal-damaged-" + QByteArray::number(QDateTime::currentSecsSinceEpoch()) + ".sqlite";
            ::rename(file_.constData(), aside.constData());
            for (const char* extra : {"-wal", "-shm"}) ::unlink((file_ + extra).constData());
            note(journalDamagedFile(aside));
            continue;
        }
        // SQLite errors are mapped to errno values for journalWhy: full to ENOSPC, read-only to
        // EROFS, anything else to EIO.
        fail(journalWhy(folder_, rc == SQLITE_FULL ? ENOSPC : (rc == SQLITE_READONLY ? EROFS : EIO),
                        sqlite3_errmsg(db_)));
        return false;
    }
    return false;
}

// Size of the write-ahead log file, or 0 when it does not exist.
qint64 Journal::logBytes() const {
    struct stat info;
    return ::stat((file_ + "-wal").constData(), &info) == 0 ? qint64(info.st_size) : 0;
}

void Journal::checkpointLater() {
    // Copying a batch's pages from the log into the database waits for the
    // disk: a connection of its own does it on a thread of its own, while
    // the window goes on. A crash meanwhile loses nothing (the log stays).
    std::thread([file = file_] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 3000);
            sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }).detach();
}

// Opens on the first call only. After a failed open, or a later fail(), it keeps returning false.
bool Journal::usable() {
    if (!tried_) open();
    return db_ != nullptr;
}

// Hands over the notes gathered so far and leaves none behind.
std::vector<QString> Journal::takeNotes() {
    std::vector<QString> out;
    out.swap(notes_);
    return out;
}

// Inserts the batch row inside a BEGIN IMMEDIATE that it leaves open. The returned record's first
// commitPlan commits it, so the row and the first plan parts reach the disk together.
std::unique_ptr<BatchRecord> Journal::begin(JournalCommand command, qint64 undoes) {
    if (!usable()) return nullptr;
    // Any failure here or in the insert disables the journal through fail().
    if (!exec("PRAGMA synchronous=FULL") || !exec("BEGIN IMMEDIATE")) {
        fail(journalWhy(folder_, EIO, sqlite3_errmsg(db_)));
        return nullptr;
    }
    Statement insert(db_,
                     "INSERT INTO batch(version, started, command, undoes, pid, pidstart, boot) VALUES(?,?,?,?,?,?,?)");
    const qint64 pid = ::getpid();
    // The pid, its start tick and the boot id let writerRunning later tell whether this process
    // still writes the batch.
    static const QByteArray boot = bootId();
    insert.bind(1, kVersion)
        .bind(2, QDateTime::currentSecsSinceEpoch())
        .bind(3, int(command))
        .bind(4, undoes)
        .bind(5, pid)
        .bind(6, processStart(pid))
        .bind(7, boot);
    if (!insert.run()) {
        const int rc = sqlite3_errcode(db_);
        exec("ROLLBACK");
        fail(journalWhy(folder_, rc == SQLITE_FULL ? ENOSPC : EIO, sqlite3_errmsg(db_)));
        return nullptr;
    }
    // The transaction is still open when the record is returned.
    return std::make_unique<BatchRecord>(*this, sqlite3_last_insert_rowid(db_));
}

namespace {

// A batch's summary as both the history and a record read it: these columns
// first, the version last among them.
const QByteArray kSummaryColumns = "SELECT id, started, command, undoes, closed, interrupted, renamed, version";
// Index of version in kSummaryColumns. Any extra selected columns start at kVersionColumn + 1.
constexpr int kVersionColumn = 7;

// Fills the fields common to history and read; folder and folderCount are set by the callers.
BatchSummary summaryOf(const Statement& q) {
    BatchSummary s;
    s.id = q.integer(0);
    s.started = q.integer(1);
    s.command = JournalCommand(q.integer(2));
    s.undoes = q.integer(3);
    s.closed = q.integer(4) != 0;
    s.interrupted = q.integer(5) != 0;
    s.renamed = q.integer(6);
    return s;
}

}  // namespace

// Newest first, at most `most` rows. Rows of a newer version are skipped with a note but still
// count toward the LIMIT.
std::vector<BatchSummary> Journal::history(int most) {
    std::vector<BatchSummary> out;
    if (!usable()) return out;
    // The two subqueries give the first folder's path and the number of folders for each batch.
    Statement q(db_, (kSummaryColumns + ", (SELECT path FROM folder WHERE batch=b.id AND idx=0),"
                                        " (SELECT count(*) FROM folder WHERE batch=b.id) FROM batch b"
                                        " ORDER BY id DESC LIMIT ?")
                         .constData());
    q.bind(1, most);
    while (q.row()) {
        if (q.integer(kVersionColumn) > kVersion) {
            note(journalNewerRecord(q.integer(0)));
            continue;
        }
        BatchSummary s = summaryOf(q);
        s.folder = q.blob(kVersionColumn + 1);
        s.folderCount = int(q.integer(kVersionColumn + 2));
        out.push_back(s);
    }
    // An undo undoes its batch unless it was undone itself; undos are newer
    // than what they undo, so the newest are settled first.
    QHash<qint64, size_t> at;
    // Maps each listed id to its position, so an undo can find its target in one lookup.
    for (size_t i = 0; i < out.size(); ++i) at.insert(out[i].id, i);
    // Example: batch 5 undone by 6, and 6 undone by 7. Visiting 7 first marks 6 undone, so 6 is
    // skipped, and 5 stays not undone. Only closed undos whose target is in the listed window
    // count.
    for (const BatchSummary& s : out)
        if (s.command == JournalCommand::Undo && s.closed && !s.undone && at.contains(s.undoes))
            out[at.value(s.undoes)].undone = true;
    return out;
}

// Returns nullopt when the row is missing, newer, or fails the check. The checksum is recomputed
// from the same values, in the same order, that BatchRecord fed it. Every structural flaw inverts
// the stored value so the comparison fails: a gap in folder idx or part numbers, a step that does
// not unpack, leftover bytes, or a step that does not fit.
std::optional<BatchRecordData> Journal::read(qint64 id) {
    if (!usable()) return std::nullopt;
    BatchRecordData r;
    qint64 checksum = 0;
    {
        Statement q(
            db_, (kSummaryColumns + ", checksum, done_upto, horizon, pid, pidstart, boot, steps FROM batch WHERE id=?")
                     .constData());
        q.bind(1, id);
        if (!q.row()) return std::nullopt;
        if (q.integer(kVersionColumn) > kVersion) {
            note(journalNewerRecord(id));
            return std::nullopt;
        }
        r.summary = summaryOf(q);
        constexpr int c = kVersionColumn + 1;
        checksum = q.integer(c);
        r.doneUpTo = q.integer(c + 1);
        r.horizon = q.integer(c + 2);
        r.pid = q.integer(c + 3);
        r.pidStart = q.integer(c + 4);
        r.boot = q.blob(c + 5);
        // The recorded step count is used only as a capacity hint.
        r.steps.reserve(size_t(q.integer(c + 6)));
    }
    // Command and started are added first, as the BatchRecord constructor does.
    PlanChecksum sum;
    sum.add(qint64(r.summary.command));
    sum.add(r.summary.started);
    {
        Statement q(db_, "SELECT idx, path, dev, ino FROM folder WHERE batch=? ORDER BY idx");
        q.bind(1, id);
        while (q.row()) {
            JournalFolder f{q.blob(1), quint64(q.integer(2)), quint64(q.integer(3))};
            if (q.integer(0) != qint64(r.folders.size())) checksum = ~checksum;  // a folder missing
            sum.add(f.path);
            sum.add(qint64(f.device));
            sum.add(qint64(f.inode));
            r.folders.push_back(std::move(f));
        }
    }
    {
        Statement q(db_, "SELECT part, steps, data FROM plan WHERE batch=? ORDER BY part");
        q.bind(1, id);
        qint64 parts = 0;
        while (q.row()) {
            if (q.integer(0) != parts++) checksum = ~checksum;  // a part missing
            const QByteArray data = q.blob(2);
            sum.add(data);
            qint64 at = 0;
            JournalStep prev;  // the first step of a part is packed against nothing
            prev.seq = -1;
            // Each part's row states how many steps its data holds.
            for (qint64 n = q.integer(1); n > 0; --n) {
                JournalStep s;
                if (!unpackStep(data, at, s, prev)) {
                    checksum = ~checksum;
                    break;
                }
                // A step must name a recorded folder and two non-empty single-component names.
                const bool fits = s.folder >= 0 && size_t(s.folder) < r.folders.size() && !s.from.isEmpty() &&
                                  !s.to.isEmpty() && !s.from.bytes().contains('/') && !s.to.bytes().contains('/');
                if (!fits) checksum = ~checksum;
                prev = s;
                r.steps.push_back(std::move(s));
            }
            // Bytes left over after the stated count also mark the part as damaged.
            if (at != data.size()) checksum = ~checksum;
        }
    }
    // A corruption error from any of the reads above also rejects the record.
    if (qint64(sum.value()) != checksum || sqlite3_errcode(db_) == SQLITE_CORRUPT) {
        note(journalDamagedRecord(id));
        return std::nullopt;
    }
    {
        // Sorted by seq, as BatchRecordData::renamed's binary search needs.
        Statement q(db_, "SELECT seq FROM failed WHERE batch=? ORDER BY seq");
        q.bind(1, id);
        while (q.row()) r.failed.push_back(q.integer(0));
    }
    {
        // In the order they were written; ino is 0 until placeholderMade set it.
        Statement q(db_, "SELECT seq, kind, a, b, ino FROM intent WHERE batch=? ORDER BY n");
        q.bind(1, id);
        while (q.row())
            r.intents.push_back({q.integer(0), IntentKind(q.integer(1)), FileName(q.blob(2)), FileName(q.blob(3)),
                                 quint64(q.integer(4))});
    }
    // Summary folder fields come from the verified folder list rather than from subqueries.
    r.summary.folder = r.folders.empty() ? QByteArray() : r.folders.front().path;
    r.summary.folderCount = int(r.folders.size());
    return r;
}

// Ids of open batches, oldest first, skipping any of a newer version with a note.
std::vector<qint64> Journal::unclosed() {
    std::vector<qint64> out;
    if (!usable()) return out;
    Statement q(db_, "SELECT id, version FROM batch WHERE closed=0 ORDER BY id");
    while (q.row()) {
        if (q.integer(1) > kVersion) {
            note(journalNewerRecord(q.integer(0)));
            continue;
        }
        out.push_back(q.integer(0));
    }
    return out;
}

// Closes a batch found unfinished, all in one transaction: the given seqs are recorded as failed
// (duplicates ignored), and both done_upto and horizon are set to horizon. The rename count is
// stored too, and if any statement fails nothing changes.
bool Journal::closeInterrupted(qint64 id, qint64 horizon, const std::vector<qint64>& notRenamed, qint64 renamedCount) {
    if (!usable() || !exec("PRAGMA synchronous=FULL") || !exec("BEGIN IMMEDIATE")) return false;
    Statement failed(db_, "INSERT OR IGNORE INTO failed(batch, seq) VALUES(?,?)");
    bool ok = true;
    // `&& ok` comes last so every insert still runs after an earlier one fails.
    for (qint64 seq : notRenamed) ok = failed.bind(1, id).bind(2, seq).run() && ok;
    Statement update(db_, "UPDATE batch SET done_upto=?, horizon=?, closed=1, interrupted=1, renamed=? WHERE id=?");
    ok = update.bind(1, horizon).bind(2, horizon).bind(3, renamedCount).bind(4, id).run() && ok;
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

// Removes every row of the batch in one transaction; failures of single deletes are not reported.
void Journal::drop(qint64 id) {
    if (!exec("BEGIN IMMEDIATE")) return;
    for (const char* sql :
         {"DELETE FROM plan WHERE batch=?", "DELETE FROM folder WHERE batch=?", "DELETE FROM failed WHERE batch=?",
          "DELETE FROM intent WHERE batch=?", "DELETE FROM batch WHERE id=?"}) {
        Statement d(db_, sql);
        d.bind(1, id).run();
    }
    exec("COMMIT");
}

// Example: with 103 batches all closed and recent, the three lowest ids fall outside the newest
// 100 and are deleted.
void Journal::prune() {
    const qint64 oldest = QDateTime::currentSecsSinceEpoch() - kKeepSeconds;
    std::vector<qint64> drop;
    {
        // Only closed batches are candidates; the inner LIMIT counts open batches as well.
        Statement q(db_,
                    "SELECT id FROM batch WHERE closed=1 AND (started < ? OR id NOT IN"
                    " (SELECT id FROM batch ORDER BY id DESC LIMIT ?))");
        q.bind(1, oldest).bind(2, kKeepBatches);
        while (q.row()) drop.push_back(q.integer(0));
    }
    if (drop.empty() || !exec("BEGIN IMMEDIATE")) return;
    for (const char* sql :
         {"DELETE FROM plan WHERE batch=?", "DELETE FROM folder WHERE batch=?", "DELETE FROM failed WHERE batch=?",
          "DELETE FROM intent WHERE batch=?", "DELETE FROM batch WHERE id=?"}) {
        Statement d(db_, sql);
        for (qint64 id : drop) d.bind(1, id).run();
    }
    exec("COMMIT");
}

// Clears every table except open batches' rows in batch, all or nothing.
bool Journal::clear() {
    if (!usable()) return false;
    const bool ok = exec("BEGIN IMMEDIATE") && exec("DELETE FROM plan") && exec("DELETE FROM folder") &&
                    exec("DELETE FROM failed") && exec("DELETE FROM intent") &&
                    exec("DELETE FROM batch WHERE closed=1") && exec("COMMIT");
    if (!ok) exec("ROLLBACK");
    // Runs whether or not the delete succeeded. TRUNCATE empties the log file once the pages are
    // copied.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return ok;
}

// ---- one batch being recorded ----

BatchRecord::BatchRecord(Journal& journal, qint64 id) : journal_(journal), id_(id) {
    // Runs on the journal's connection while begin's transaction is still open, so it sees the new
    // uncommitted row.
    sqlite3* db = journal_.db();
    sqlite3_prepare_v2(db, "INSERT INTO folder(batch, idx, path, dev, ino) VALUES(?,?,?,?,?)", -1, &folderInsert_,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO failed(batch, seq) VALUES(?,?)", -1, &failedInsert_, nullptr);
    // The two statements are reused for every folder and failed step. If either fails to prepare,
    // the record is unusable from the start.
    ok_ = folderInsert_ && failedInsert_;
    // Seeds the checksum with command and started, the first two values read adds.
    Statement q(db, "SELECT command, started FROM batch WHERE id=?");
    q.bind(1, id_);
    if (q.row()) {
        checksum_.add(q.integer(0));
        checksum_.add(q.integer(1));
    }
}

// The plan writer is stopped and joined before the statements it might use are finalized.
BatchRecord::~BatchRecord() {
    stopWritingPlan();
    sqlite3_finalize(folderInsert_);
    sqlite3_finalize(failedInsert_);
}

// Any result other than done clears ok_ for good; later writes then do nothing.
bool BatchRecord::step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) ok_ = false;
    return ok_;
}

// Folder indexes run 0, 1, 2… with no gaps, as read requires, and the returned index is what
// addStep takes as folder. The path is bound without copying, which holds because step runs before
// the function returns.
int BatchRecord::addFolder(const JournalFolder& folder) {
    const int index = int(folders_);
    sqlite3_bind_int64(folderInsert_, 1, id_);
    sqlite3_bind_int64(folderInsert_, 2, index);
    sqlite3_bind_blob(folderInsert_, 3, folder.path.constData(), int(folder.path.size()), SQLITE_STATIC);
    sqlite3_bind_int64(folderInsert_, 4, qint64(folder.device));
    sqlite3_bind_int64(folderInsert_, 5, qint64(folder.inode));
    step(folderInsert_);
    checksum_.add(folder.path);
    checksum_.add(qint64(folder.device));
    checksum_.add(qint64(folder.inode));
    ++folders_;
    return index;
}

// Packs against the previous step of the current part. Each kGroup steps the part is closed, but
// nothing is written until commitPlan.
void BatchRecord::addStep(qint64 seq, int folder, const FileName& from, const FileName& to,
                          const FileIdentity& identity) {
    JournalStep step{seq, folder, from, to, identity};
    packStep(pending_, step, prev_);
    // The next step is packed against this one.
    prev_ = std::move(step);
    ++steps_;
    // pendingSteps_ counts this part's steps; steps_ counts all of them and is stored by
    // commitPlan.
    if (++pendingSteps_ >= kGroup) flushPart();
}

// The part's bytes join the checksum in the order they will be stored, matching read.
void BatchRecord::flushPart() {
    if (pendingSteps_ == 0) return;
    checksum_.add(pending_);
    unsaved_.emplace_back(std::exchange(pending_, QByteArray()), pendingSteps_);
    pendingSteps_ = 0;
    // The next part starts from a default step with seq -1, which is what read unpacks each part's
    // first step against.
    prev_ = JournalStep();
    prev_.seq = -1;
}

// Saves the closed parts and publishes upTo for aim. The first call also commits begin's
// transaction; later calls each open their own, at full sync. On failure the journal is disabled
// and false is returned.
bool BatchRecord::commitPlan(qint64 upTo) {
    flushPart();
    std::unique_lock<std::mutex> db(dbMutex_);
    if (!ok_) return false;
    // The first commit ends the transaction the batch began in.
    const bool first = !planBegun_;
    // A later call begins a new transaction of its own.
    bool good = first || (journal_.exec("PRAGMA synchronous=FULL") && journal_.exec("BEGIN IMMEDIATE"));
    if (good) {
        // Parts are numbered on from parts_, so numbers stay gapless across calls, as read checks.
        Statement insert(journal_.db(), "INSERT INTO plan(batch, part, steps, data) VALUES(?,?,?,?)");
        for (const auto& [data, count] : unsaved_)
            good = good && insert.bind(1, id_).bind(2, parts_++).bind(3, count).bind(4, data).run();
        unsaved_.clear();
    }
    // The first commit sets done_upto to -1 and the horizon to kGroup - 1, before any step is
    // acted on.
    if (good && first) {
        horizon_ = kGroup - 1;
        Statement u(journal_.db(), "UPDATE batch SET checksum=?, steps=?, done_upto=-1, horizon=? WHERE id=?");
        good = u.bind(1, qint64(checksum_.value())).bind(2, steps_).bind(3, horizon_).bind(4, id_).run();
    } else if (good) {
        Statement u(journal_.db(), "UPDATE batch SET checksum=?, steps=? WHERE id=?");
        good = u.bind(1, qint64(checksum_.value())).bind(2, steps_).bind(3, id_).run();
    }
    // With synchronous=FULL the commit syncs the write-ahead log; the folder
    // is synced too, for a log file made just now.
    good = good && journal_.exec("COMMIT") && (!first || journal_.syncFolder() == 0);
    // Rolls back, then disables the whole journal, not just this record.
    if (!good) {
        const int rc = sqlite3_errcode(journal_.db());
        journal_.exec("ROLLBACK");
        journal_.fail(
            journalWhy(Journal::programFolder(), rc == SQLITE_FULL ? ENOSPC : EIO, sqlite3_errmsg(journal_.db())));
        ok_ = false;
    }
    // Set even after a failure; ok_ is already false then, so no later call writes.
    planBegun_ = true;
    // The outcomes need no sync of their own: after a crash the disk tells.
    journal_.exec("PRAGMA synchronous=NORMAL");
    // dbMutex_ is let go before mutex_ is taken, so this path never holds both at once.
    db.unlock();
    {
        // planUpTo_ moves only after a good commit; on failure the ok_ test in aim's wait ends the
        // wait instead.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (good) planUpTo_ = upTo;
    }
    planWritten_.notify_all();
    return good;
}

// Runs write on a thread of its own with stopPlan_ as its stop flag. planWriting_ is set before
// the thread starts, so an aim call made at once already waits for the plan.
void BatchRecord::writeRestOfPlan(std::function<void(const std::atomic<bool>& stop)> write) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        planWriting_ = true;
    }
    // When write returns, for any reason, waiting aim calls are woken and stop waiting for more
    // plan.
    planWriter_ = std::thread([this, write = std::move(write)] {
        write(stopPlan_);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            planWriting_ = false;
        }
        planWritten_.notify_all();
    });
}

// Asks the writer to stop and waits for it; close and the destructor both call this.
void BatchRecord::stopWritingPlan() {
    stopPlan_ = true;
    if (planWriter_.joinable()) planWriter_.join();
}

// With both locks held.
void BatchRecord::commitOutcomes(qint64 upTo) {
    // Writes the failed seqs gathered since the last commit, done_upto = upTo and horizon_, in one
    // transaction. Once closing_ is set, the same transaction also closes the batch.
    if (!ok_ || closed_) return;
    // The sync level is whatever was last set: NORMAL after commitPlan, FULL when close calls
    // this.
    journal_.exec("BEGIN IMMEDIATE");
    for (qint64 seq : failed_) {
        sqlite3_bind_int64(failedInsert_, 1, id_);
        sqlite3_bind_int64(failedInsert_, 2, seq);
        step(failedInsert_);
    }
    failed_.clear();
    Statement u(journal_.db(), "UPDATE batch SET done_upto=?, horizon=? WHERE id=?");
    ok_ = u.bind(1, upTo).bind(2, horizon_).bind(3, id_).run() && ok_;
    // closing_ holds the rename count and the stopped flag (0 or 1) given to close.
    if (closing_) {
        Statement c(journal_.db(), "UPDATE batch SET closed=1, renamed=?, stopped=? WHERE id=?");
        ok_ = c.bind(1, closing_->first).bind(2, closing_->second).bind(3, id_).run() && ok_;
    }
    if (!journal_.exec("COMMIT")) {
        journal_.exec("ROLLBACK");
        ok_ = false;
    }
}

// Called before step seq is acted on. It first waits until the plan through seq is saved, the
// writer has ended, or the record failed.
void BatchRecord::aim(qint64 seq) {
    std::unique_lock<std::mutex> lock(mutex_);
    planWritten_.wait(lock, [&] { return seq <= planUpTo_ || !planWriting_ || !ok_; });
    // Example with horizon_ at H: aim(H) writes nothing, while aim(H + 1) sets it to H + 1 +
    // kGroup and commits. Outcomes are therefore written about once every kGroup steps.
    if (seq <= horizon_ || !ok_) return;
    horizon_ = seq + kGroup;
    const std::lock_guard<std::mutex> db(dbMutex_);
    commitOutcomes(lastOutcome_);
}

// Kept in memory only; written by the next commit from aim or close.
void BatchRecord::outcome(qint64 seq, bool renamed) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lastOutcome_ = seq;
    if (!renamed) failed_.push_back(seq);
}

// Written at once, outside any explicit transaction. Returns this intent's number, counting from
// 0, or -1 when the record has failed or the insert fails.
qint64 BatchRecord::intent(qint64 seq, IntentKind kind, QByteArrayView a, QByteArrayView b) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::lock_guard<std::mutex> db(dbMutex_);
    if (!ok_) return -1;
    // ino starts at 0; placeholderMade fills it in.
    Statement i(journal_.db(), "INSERT INTO intent(batch, n, seq, kind, a, b, ino) VALUES(?,?,?,?,?,?,0)");
    i.bind(1, id_).bind(2, intents_).bind(3, seq).bind(4, int(kind)).bind(5, a).bind(6, b);
    return i.run() ? intents_++ : -1;
}

void BatchRecord::placeholderMade(qint64 intent, quint64 inode) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::lock_guard<std::mutex> db(dbMutex_);
    // -1 from a failed intent() is ignored here.
    if (!ok_ || intent < 0) return;
    Statement u(journal_.db(), "UPDATE intent SET ino=? WHERE batch=? AND n=?");
    u.bind(1, qint64(inode)).bind(2, id_).bind(3, intent).run();
}

// Ends the batch once; later calls and calls after a failure do nothing. The plan writer is joined
// before either lock is taken.
void BatchRecord::close(qint64 renamedCount, bool stopped) {
    stopWritingPlan();
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::lock_guard<std::mutex> db(dbMutex_);
    if (closed_ || !ok_) return;
    // When nothing was renamed, the batch and its rows are deleted instead of closed.
    if (renamedCount == 0) {
        // Nothing to undo: the history keeps no record of it.
        closed_ = true;
        journal_.drop(id_);
        return;
    }
    // The closing commit is synced in full, unlike the outcome commits.
    journal_.exec("PRAGMA synchronous=FULL");
    // The stored horizon then equals the last reported outcome.
    horizon_ = lastOutcome_;
    closing_ = {renamedCount, stopped ? 1 : 0};
    commitOutcomes(lastOutcome_);
    closed_ = true;
    // Runs after this batch is closed, so this batch is itself subject to the keep rules.
    journal_.prune();
    // The pages of small batches go from the log into the database at once;
    // those of large ones once the log has grown large, on a thread of their
    // own, so that the commands after a batch rarely share the processor
    // and the disk with that work.
    if (steps_ < kGroup)
        journal_.exec("PRAGMA wal_checkpoint(PASSIVE)");
    else if (journal_.logBytes() > kLogBytes)
        journal_.checkpointLater();
}

}  // namespace kelmora
