#pragma once
// A folder mounted through kelmora_delayfs for the length of a test or a
// benchmark: every request to it is answered after a set delay, as on a
// network share. Unmounted again when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelmora::testing {

class DelayMount {
public:
    struct Options {
        long delayUs = 1000;
        bool refuseRenameFlags = false;
        bool holdRenames = false;
        double cacheSeconds = 1.0;
        int threads = 128;
    };

    // Whether this process may mount FUSE file systems at all.
    static bool possible() { return access("/dev/fuse", R_OK | W_OK) == 0; }

    // Mounts `source` (an existing folder) on `mountPoint` (an existing,
    // empty folder) with the program at `program`; mounted() tells whether
    // it worked.
    DelayMount(const std::string& program, const std::string& source, const std::string& mountPoint,
               const Options& options)
        : mountPoint_(mountPoint) {
        std::vector<std::string> args = {program,
                                         "--delay-us",
                                         std::to_string(options.delayUs),
                                         "--cache-s",
                                         std::to_string(options.cacheSeconds),
                                         "--threads",
                                         std::to_string(options.threads)};
        if (options.refuseRenameFlags) args.push_back("--no-rename-flags");
        if (options.holdRenames) args.push_back("--hold-renames");
        args.push_back(source);
        args.push_back(mountPoint);
        struct stat before;
        if (stat(mountPoint.c_str(), &before) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid_ < 0) return;
        // Mounted when the mount point lies on another device than before.
        for (int i = 0; i < 500; ++i) {
            struct stat now;
            if (stat(mountPoint.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted_ = true;
                // Opened once, now: a later open would look the name up in
                // the root folder, which waits while a held rename keeps
                // that folder locked.
                control_ = open(controlPath().c_str(), O_RDWR | O_CLOEXEC);
                return;
            }
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~DelayMount() { unmount(); }
    DelayMount(const DelayMount&) = delete;
    DelayMount& operator=(const DelayMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return mountPoint_; }

    void unmount() {
        if (pid_ <= 0) return;
        if (mounted_) {
            command("release");
            if (control_ >= 0) close(control_);
            control_ = -1;
            const std::string umount = "fusermount3 -u '" + mountPoint_ + "' 2>/dev/null";
            if (std::system(umount.c_str()) != 0) kill(pid_, SIGTERM);
        } else {
            kill(pid_, SIGTERM);
        }
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        mounted_ = false;
    }

    // Requests answered since the last reset, by type ("lookup", "rename",
    // ...), with "in_flight_most" and "held" (see kelmora_delayfs).
    std::map<std::string, long> counts() const {
        std::string text(1 << 16, '\0');
        const ssize_t n = control_ >= 0 ? pread(control_, text.data(), text.size(), 0) : -1;
        text.resize(size_t(std::max<ssize_t>(n, 0)));
        std::map<std::string, long> result;
        std::istringstream in(text);
        std::string name;
        long value;
        while (in >> name >> value) result[name] = value;
        return result;
    }
    // Every request counted since the last reset.
    long requests() const {
        long sum = 0;
        for (const auto& [name, value] : counts())
            if (name != "in_flight_most" && name != "held") sum += value;
        return sum;
    }
    // "reset", "hold", "hold-lookup NAME" or "release".
    void command(const std::string& what) const {
        const std::string line = what + '\n';
        if (control_ >= 0 && pwrite(control_, line.data(), line.size(), 0) != ssize_t(line.size()))
            std::fprintf(stderr, "kelmora_delayfs: command %s not taken\n", what.c_str());
    }

private:
    std::string controlPath() const { return mountPoint_ + "/.delayfs"; }

    std::string mountPoint_;
    pid_t pid_ = -1;
    bool mounted_ = false;
    int control_ = -1;  // the control file, open while mounted
};

}  // namespace kelmora::testing
