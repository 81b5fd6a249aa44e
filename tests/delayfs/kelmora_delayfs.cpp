// kelmora_delayfs: a folder mounted elsewhere through FUSE, every request
// answered after a set delay, as a network share answers. Benchmarks and
// tests use it to see how many round trips the program makes and whether
// they overlap.
//
//   kelmora_delayfs [options] SOURCE MOUNTPOINT
//     --delay-us N        wait N microseconds before answering a request (1000)
//     --threads N         requests answered at once, at most (128)
//     --cache-s S         how long the kernel may keep names and attributes (1.0)
//     --no-rename-flags   refuse renames with flags (RENAME_NOREPLACE), as
//                         the NFS client does: the caller sees EINVAL
//     --hold-renames      renames wait until released (see below)
//
// It runs in the foreground until unmounted (fusermount3 -u) or sent
// SIGTERM. Built on libfuse's low-level interface: its high-level one
// answers lookups in one folder one at a time, where a share overlaps them.
//
// The root of the mount holds a control file, ".delayfs", that no listing
// shows. Reading it gives the requests answered so far, by type, one
// "type count" per line, "in_flight_most N", the most requests that were
// waiting at once, and "held N", the renames and lookups waiting now.
// Writing "reset" sets the counts to 0, "hold" makes renames wait,
// "hold-lookup NAME" makes lookups of the name NAME (in any folder) wait, as
// a server that stops answering, "hold-rename NAME" the renames of a file of
// that name; "release" lets them all go (and those to come).
#define FUSE_USE_VERSION 312
#include <dirent.h>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <linux/fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

// The request types counted, in the order the control file lists them.
enum Op {
    OpLookup,
    OpGetattr,
    OpSetattr,
    OpReadlink,
    OpMknod,
    OpMkdir,
    OpSymlink,
    OpUnlink,
    OpRmdir,
    OpRename,
    OpLink,
    OpOpen,
    OpRead,
    OpWrite,
    OpFlush,
    OpRelease,
    OpFsync,
    OpOpendir,
    OpReaddir,
    OpReleasedir,
    OpStatfs,
    OpCreate,
    OpCount
};
constexpr std::array<const char*, OpCount> kOpNames = {
    "lookup", "getattr", "setattr", "readlink",   "mknod",  "mkdir", "symlink", "unlink",
    "rmdir",  "rename",  "link",    "open",       "read",   "write", "flush",   "release",
    "fsync",  "opendir", "readdir", "releasedir", "statfs", "create"};

constexpr const char* kControlName = ".delayfs";

struct Options {
    long delayUs = 1000;
    unsigned threads = 128;
    double cacheSeconds = 1.0;
    bool refuseRenameFlags = false;
    bool holdRenames = false;
};

// One file or folder of the source the kernel knows, held open (O_PATH).
struct Inode {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    uint64_t lookups = 0;  // guarded by Fs::mutex
};

struct Fs {
    Options options;
    Inode root;
    Inode control;  // the control file: not on disk
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, Inode*> inodes;
    std::array<std::atomic<uint64_t>, OpCount> counts{};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};  // since the last reset
    std::mutex holdMutex;
    std::condition_variable holdChanged;
    bool holding = false;
    std::string heldLookup;  // the name whose lookups wait; empty for none
    std::string heldRename;  // the name whose renames wait; empty for none
    int held = 0;
};

Fs fs;

Inode& inodeOf(fuse_ino_t ino) {
    if (ino == FUSE_ROOT_ID) return fs.root;
    return *reinterpret_cast<Inode*>(uintptr_t(ino));
}
bool isControl(fuse_ino_t ino) { return ino == reinterpret_cast<uintptr_t>(&fs.control); }

// Counts a request and waits as a share would before answering it.
// Also keeps the most requests seen waiting at once.
void roundTrip(Op op) {
    fs.counts[size_t(op)].fetch_add(1, std::memory_order_relaxed);
    const int now = fs.inFlight.fetch_add(1) + 1;
    int most = fs.mostInFlight.load();
    while (now > most && !fs.mostInFlight.compare_exchange_weak(most, now)) {
    }
    if (fs.options.delayUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(fs.options.delayUs));
    fs.inFlight.fetch_sub(1);
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

void fillControlAttr(struct stat& st) {
    st = {};
    st.st_ino = 1;
    st.st_mode = S_IFREG | 0666;
    st.st_nlink = 1;
}

// Looks up `name` in `parent` and fills `e`; 0 or an errno.
int lookupEntry(Inode& parent, const char* name, fuse_entry_param& e) {
    e = {};
    e.attr_timeout = fs.options.cacheSeconds;
    e.entry_timeout = fs.options.cacheSeconds;
    struct stat st;
    if (fstatat(parent.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    const int fd = openat(parent.fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    if (fstatat(fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    std::lock_guard<std::mutex> lock(fs.mutex);
    Inode*& slot = fs.inodes[{st.st_dev, st.st_ino}];
    if (slot) {
        close(fd);
    } else {
        slot = new Inode;
        slot->fd = fd;
        slot->dev = st.st_dev;
        slot->ino = st.st_ino;
    }
    ++slot->lookups;
    e.ino = reinterpret_cast<uintptr_t>(slot);
    e.attr = st;
    return 0;
}

void replyEntry(fuse_req_t req, Inode& parent, const char* name) {
    fuse_entry_param e;
    const int error = lookupEntry(parent, name, e);
    if (error)
        fuse_reply_err(req, error);
    else
        fuse_reply_entry(req, &e);
}

void forgetOne(fuse_ino_t ino, uint64_t n) {
    if (ino == FUSE_ROOT_ID || isControl(ino)) return;
    Inode& inode = inodeOf(ino);
    std::lock_guard<std::mutex> lock(fs.mutex);
    inode.lookups -= std::min(n, inode.lookups);
    if (inode.lookups == 0) {
        fs.inodes.erase({inode.dev, inode.ino});
        close(inode.fd);
        delete &inode;
    }
}

std::string controlText() {
    std::string text;
    for (size_t i = 0; i < OpCount; ++i)
        text += std::string(kOpNames[i]) + ' ' + std::to_string(fs.counts[i].load()) + '\n';
    text += "in_flight_most " + std::to_string(fs.mostInFlight.load()) + '\n';
    std::lock_guard<std::mutex> lock(fs.holdMutex);
    text += "held " + std::to_string(fs.held) + '\n';
    return text;
}

void controlCommand(const std::string& command) {
    if (command == "reset") {
        for (auto& c : fs.counts) c.store(0);
        fs.mostInFlight.store(0);
        return;
    }
    static const std::string kHoldLookup = "hold-lookup ", kHoldRename = "hold-rename ";
    std::lock_guard<std::mutex> lock(fs.holdMutex);
    if (command == "hold") fs.holding = true;
    if (command.compare(0, kHoldLookup.size(), kHoldLookup) == 0) fs.heldLookup = command.substr(kHoldLookup.size());
    if (command.compare(0, kHoldRename.size(), kHoldRename) == 0) fs.heldRename = command.substr(kHoldRename.size());
    if (command == "release") {
        fs.holding = false;
        fs.heldLookup.clear();
        fs.heldRename.clear();
    }
    fs.holdChanged.notify_all();
}

// Waits while lookups of `name` are held.
void waitIfHeld(const char* name) {
    std::unique_lock<std::mutex> lock(fs.holdMutex);
    if (fs.heldLookup.empty() || fs.heldLookup != name) return;
    ++fs.held;
    fs.holdChanged.wait(lock, [&] { return fs.heldLookup != name; });
    --fs.held;
}

// --- requests ---------------------------------------------------------------

void opInit(void*, fuse_conn_info* conn) {
    // Plain listings: a stat of a listed entry is a round trip of its own,
    // as on a share whose listing does not carry attributes.
    conn->want &= ~unsigned(FUSE_CAP_READDIRPLUS);
    if (conn->capable & FUSE_CAP_PARALLEL_DIROPS) conn->want |= FUSE_CAP_PARALLEL_DIROPS;
}

void opLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    if (parent == FUSE_ROOT_ID && std::strcmp(name, kControlName) == 0) {
        fuse_entry_param e{};
        e.ino = reinterpret_cast<uintptr_t>(&fs.control);
        fillControlAttr(e.attr);
        fuse_reply_entry(req, &e);
        return;
    }
    waitIfHeld(name);
    roundTrip(OpLookup);
    fuse_entry_param e;
    const int error = lookupEntry(inodeOf(parent), name, e);
    if (error == ENOENT) {
        // Absent: the kernel keeps that too, as a share's client does.
        e = {};
        e.entry_timeout = fs.options.cacheSeconds;
        fuse_reply_entry(req, &e);
    } else if (error) {
        fuse_reply_err(req, error);
    } else {
        fuse_reply_entry(req, &e);
    }
}

void opForget(fuse_req_t req, fuse_ino_t ino, uint64_t n) {
    forgetOne(ino, n);
    fuse_reply_none(req);
}

void opForgetMulti(fuse_req_t req, size_t count, fuse_forget_data* forgets) {
    for (size_t i = 0; i < count; ++i) forgetOne(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
}

void opGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    struct stat st;
    if (isControl(ino)) {
        fillControlAttr(st);
        fuse_reply_attr(req, &st, 0);
        return;
    }
    roundTrip(OpGetattr);
    if (fstatat(inodeOf(ino).fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_attr(req, &st, fs.options.cacheSeconds);
}

void opSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int valid, fuse_file_info* fi) {
    if (isControl(ino)) {
        struct stat st;
        fillControlAttr(st);
        fuse_reply_attr(req, &st, 0);
        return;
    }
    roundTrip(OpSetattr);
    Inode& inode = inodeOf(ino);
    const std::string path = procPath(inode.fd);
    int result = 0;
    if (valid & FUSE_SET_ATTR_MODE) result = chmod(path.c_str(), attr->st_mode);
    if (result == 0 && (valid & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID))) {
        const uid_t uid = (valid & FUSE_SET_ATTR_UID) ? attr->st_uid : uid_t(-1);
        const gid_t gid = (valid & FUSE_SET_ATTR_GID) ? attr->st_gid : gid_t(-1);
        result = fchownat(inode.fd, "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
    }
    if (result == 0 && (valid & FUSE_SET_ATTR_SIZE))
        result = fi ? ftruncate(int(fi->fh), attr->st_size) : truncate(path.c_str(), attr->st_size);
    if (result == 0 && (valid & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME))) {
        timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
        if (valid & FUSE_SET_ATTR_ATIME_NOW)
            times[0].tv_nsec = UTIME_NOW;
        else if (valid & FUSE_SET_ATTR_ATIME)
            times[0] = attr->st_atim;
        if (valid & FUSE_SET_ATTR_MTIME_NOW)
            times[1].tv_nsec = UTIME_NOW;
        else if (valid & FUSE_SET_ATTR_MTIME)
            times[1] = attr->st_mtim;
        result = fi ? futimens(int(fi->fh), times) : utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    struct stat st;
    if (result != 0 || fstatat(inode.fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_attr(req, &st, fs.options.cacheSeconds);
}

void opReadlink(fuse_req_t req, fuse_ino_t ino) {
    roundTrip(OpReadlink);
    char target[PATH_MAX + 1];
    const ssize_t n = readlinkat(inodeOf(ino).fd, "", target, PATH_MAX);
    if (n < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    target[n] = '\0';
    fuse_reply_readlink(req, target);
}

void opMknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, dev_t rdev) {
    roundTrip(OpMknod);
    Inode& dir = inodeOf(parent);
    if (mknodat(dir.fd, name, mode, rdev) != 0)
        fuse_reply_err(req, errno);
    else
        replyEntry(req, dir, name);
}

void opMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
    roundTrip(OpMkdir);
    Inode& dir = inodeOf(parent);
    if (mkdirat(dir.fd, name, mode) != 0)
        fuse_reply_err(req, errno);
    else
        replyEntry(req, dir, name);
}

void opSymlink(fuse_req_t req, const char* target, fuse_ino_t parent, const char* name) {
    roundTrip(OpSymlink);
    Inode& dir = inodeOf(parent);
    if (symlinkat(target, dir.fd, name) != 0)
        fuse_reply_err(req, errno);
    else
        replyEntry(req, dir, name);
}

void opUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    roundTrip(OpUnlink);
    fuse_reply_err(req, unlinkat(inodeOf(parent).fd, name, 0) == 0 ? 0 : errno);
}

void opRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
    roundTrip(OpRmdir);
    fuse_reply_err(req, unlinkat(inodeOf(parent).fd, name, AT_REMOVEDIR) == 0 ? 0 : errno);
}

void opRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newParent, const char* newName,
              unsigned int flags) {
    {
        std::unique_lock<std::mutex> lock(fs.holdMutex);
        ++fs.held;
        fs.holdChanged.wait(lock, [&] { return !fs.holding && fs.heldRename != name; });
        --fs.held;
    }
    roundTrip(OpRename);
    if (flags && fs.options.refuseRenameFlags) {
        // The kernel turns this into EINVAL and asks no more.
        fuse_reply_err(req, ENOSYS);
        return;
    }
    const int result = renameat2(inodeOf(parent).fd, name, inodeOf(newParent).fd, newName, flags);
    fuse_reply_err(req, result == 0 ? 0 : errno);
}

void opLink(fuse_req_t req, fuse_ino_t ino, fuse_ino_t newParent, const char* newName) {
    roundTrip(OpLink);
    Inode& dir = inodeOf(newParent);
    if (linkat(AT_FDCWD, procPath(inodeOf(ino).fd).c_str(), dir.fd, newName, AT_SYMLINK_FOLLOW) != 0)
        fuse_reply_err(req, errno);
    else
        replyEntry(req, dir, newName);
}

void opOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    if (isControl(ino)) {
        fi->direct_io = 1;
        fi->nonseekable = 0;
        fi->fh = 0;
        fuse_reply_open(req, fi);
        return;
    }
    roundTrip(OpOpen);
    const int fd = open(procPath(inodeOf(ino).fd).c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
    if (fd < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fi->fh = uint64_t(fd);
    fuse_reply_open(req, fi);
}

void opCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, fuse_file_info* fi) {
    roundTrip(OpCreate);
    Inode& dir = inodeOf(parent);
    const int fd = openat(dir.fd, name, (fi->flags | O_CREAT) & ~O_NOFOLLOW, mode);
    if (fd < 0) {
        fuse_reply_err(req, errno);
        return;
    }
    fuse_entry_param e;
    if (const int error = lookupEntry(dir, name, e)) {
        close(fd);
        fuse_reply_err(req, error);
        return;
    }
    fi->fh = uint64_t(fd);
    fuse_reply_create(req, &e, fi);
}

void opRead(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, fuse_file_info* fi) {
    if (isControl(ino)) {
        const std::string text = controlText();
        const size_t from = std::min(size_t(off), text.size());
        fuse_reply_buf(req, text.data() + from, std::min(size, text.size() - from));
        return;
    }
    roundTrip(OpRead);
    std::string buffer(size, '\0');
    const ssize_t n = pread(int(fi->fh), buffer.data(), size, off);
    if (n < 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_buf(req, buffer.data(), size_t(n));
}

void opWrite(fuse_req_t req, fuse_ino_t ino, const char* data, size_t size, off_t off, fuse_file_info* fi) {
    if (isControl(ino)) {
        std::string command(data, size);
        while (!command.empty() && (command.back() == '\n' || command.back() == ' ')) command.pop_back();
        controlCommand(command);
        fuse_reply_write(req, size);
        return;
    }
    roundTrip(OpWrite);
    const ssize_t n = pwrite(int(fi->fh), data, size, off);
    if (n < 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_write(req, size_t(n));
}

void opFlush(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    if (!isControl(ino)) roundTrip(OpFlush);
    fuse_reply_err(req, 0);
}

void opRelease(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    if (!isControl(ino)) {
        roundTrip(OpRelease);
        close(int(fi->fh));
    }
    fuse_reply_err(req, 0);
}

void opFsync(fuse_req_t req, fuse_ino_t ino, int dataOnly, fuse_file_info* fi) {
    if (isControl(ino)) {
        fuse_reply_err(req, 0);
        return;
    }
    roundTrip(OpFsync);
    fuse_reply_err(req, (dataOnly ? fdatasync(int(fi->fh)) : fsync(int(fi->fh))) == 0 ? 0 : errno);
}

// An open listing and where the caller stands in it.
struct Listing {
    DIR* dir = nullptr;
    off_t offset = 0;
    dirent* pending = nullptr;  // read, not yet given out
};

void opOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    roundTrip(OpOpendir);
    const int fd = openat(inodeOf(ino).fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (fd >= 0) close(fd);
        fuse_reply_err(req, error);
        return;
    }
    auto* listing = new Listing;
    listing->dir = dir;
    fi->fh = reinterpret_cast<uintptr_t>(listing);
    fuse_reply_open(req, fi);
}

void opReaddir(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    roundTrip(OpReaddir);
    auto* listing = reinterpret_cast<Listing*>(uintptr_t(fi->fh));
    if (offset != listing->offset) {
        seekdir(listing->dir, offset);
        listing->offset = offset;
        listing->pending = nullptr;
    }
    std::string buffer(size, '\0');
    size_t used = 0;
    for (;;) {
        if (!listing->pending) {
            errno = 0;
            listing->pending = readdir(listing->dir);
            if (!listing->pending) break;
        }
        const dirent* e = listing->pending;
        struct stat st {};
        st.st_ino = e->d_ino;
        st.st_mode = mode_t(e->d_type) << 12;
        const size_t n = fuse_add_direntry(req, buffer.data() + used, size - used, e->d_name, &st, e->d_off);
        if (n > size - used) break;
        used += n;
        listing->offset = e->d_off;
        listing->pending = nullptr;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void opReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    roundTrip(OpReleasedir);
    auto* listing = reinterpret_cast<Listing*>(uintptr_t(fi->fh));
    closedir(listing->dir);
    delete listing;
    fuse_reply_err(req, 0);
}

void opStatfs(fuse_req_t req, fuse_ino_t ino) {
    roundTrip(OpStatfs);
    struct statvfs st;
    if (fstatvfs(inodeOf(ino).fd, &st) != 0)
        fuse_reply_err(req, errno);
    else
        fuse_reply_statfs(req, &st);
}

// The device's traffic, read and written as libfuse would, but for one
// change: the answer to the kernel's first request asks for parallel
// directory operations. libfuse 3.14 leaves that flag out of its answer
// whatever the file system wants, and without it the kernel sends the
// lookups of one folder one at a time.
std::atomic<uint64_t> initUnique{~uint64_t(0)};

ssize_t deviceRead(int fd, void* buf, size_t len, void*) {
    const ssize_t n = read(fd, buf, len);
    if (n >= ssize_t(sizeof(fuse_in_header))) {
        const auto* in = static_cast<const fuse_in_header*>(buf);
        if (in->opcode == FUSE_INIT) initUnique.store(in->unique);
    }
    return n;
}

ssize_t deviceWritev(int fd, struct iovec* iov, int count, void*) {
    if (count >= 2 && iov[0].iov_len >= sizeof(fuse_out_header) && iov[1].iov_len >= 16) {
        const auto* out = static_cast<const fuse_out_header*>(iov[0].iov_base);
        if (out->error == 0 && out->unique == initUnique.load()) {
            auto* init = static_cast<fuse_init_out*>(iov[1].iov_base);
            init->flags |= FUSE_PARALLEL_DIROPS;
        }
    }
    return writev(fd, iov, count);
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--delay-us N] [--threads N] [--cache-s S] [--no-rename-flags] [--hold-renames] "
                 "SOURCE MOUNTPOINT\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, mountPoint;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--delay-us" && hasValue) {
            fs.options.delayUs = std::atol(argv[++i]);
        } else if (arg == "--threads" && hasValue) {
            fs.options.threads = unsigned(std::max(1, std::atoi(argv[++i])));
        } else if (arg == "--cache-s" && hasValue) {
            fs.options.cacheSeconds = std::atof(argv[++i]);
        } else if (arg == "--no-rename-flags") {
            fs.options.refuseRenameFlags = true;
        } else if (arg == "--hold-renames") {
            fs.options.holdRenames = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(argv[0]);
        } else if (source.empty()) {
            source = arg;
        } else if (mountPoint.empty()) {
            mountPoint = arg;
        } else {
            return usage(argv[0]);
        }
    }
    if (mountPoint.empty()) return usage(argv[0]);
    fs.holding = fs.options.holdRenames;

    fs.root.fd = open(source.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fs.root.fd < 0) {
        std::perror(source.c_str());
        return 1;
    }

    fuse_lowlevel_ops ops{};
    ops.init = opInit;
    ops.lookup = opLookup;
    ops.forget = opForget;
    ops.forget_multi = opForgetMulti;
    ops.getattr = opGetattr;
    ops.setattr = opSetattr;
    ops.readlink = opReadlink;
    ops.mknod = opMknod;
    ops.mkdir = opMkdir;
    ops.symlink = opSymlink;
    ops.unlink = opUnlink;
    ops.rmdir = opRmdir;
    ops.rename = opRename;
    ops.link = opLink;
    ops.open = opOpen;
    ops.create = opCreate;
    ops.read = opRead;
    ops.write = opWrite;
    ops.flush = opFlush;
    ops.release = opRelease;
    ops.fsync = opFsync;
    ops.opendir = opOpendir;
    ops.readdir = opReaddir;
    ops.releasedir = opReleasedir;
    ops.statfs = opStatfs;

    const std::string fsname = "fsname=kelmora_delayfs";
    char* fuseArgv[] = {argv[0], const_cast<char*>("-o"), const_cast<char*>(fsname.c_str()), const_cast<char*>("-d")};
    fuse_args args = FUSE_ARGS_INIT(std::getenv("KELMORA_DELAYFS_DEBUG") ? 4 : 3, fuseArgv);
    fuse_session* se = fuse_session_new(&args, &ops, sizeof ops, nullptr);
    if (!se) return 1;
    int status = 1;
    if (fuse_set_signal_handlers(se) == 0) {
        fuse_custom_io io{};
        io.read = deviceRead;
        io.writev = deviceWritev;
        if (fuse_session_mount(se, mountPoint.c_str()) == 0 &&
            fuse_session_custom_io(se, &io, fuse_session_fd(se)) == 0) {
            fuse_loop_config* config = fuse_loop_cfg_create();
            fuse_loop_cfg_set_max_threads(config, fs.options.threads);
            fuse_loop_cfg_set_idle_threads(config, fs.options.threads);
            status = fuse_session_loop_mt(se, config) == 0 ? 0 : 1;
            fuse_loop_cfg_destroy(config);
            fuse_session_unmount(se);
        }
        fuse_remove_signal_handlers(se);
    }
    fuse_session_destroy(se);
    // Let held renames go, so that no thread waits on after the end.
    controlCommand("release");
    return status;
}
