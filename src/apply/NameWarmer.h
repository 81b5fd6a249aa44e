#pragma once
// Looks up the present names of the files to be renamed next while a batch
// renames, where each lookup is a round trip (a network share). A rename in
// a folder takes the folder for itself and looks up both its names first:
// three round trips one after the other. The kernel keeps what a lookup
// found for a while; the new name it asks again for each rename, but the
// present name it takes from what it keeps, so looked up ahead the rename
// costs two round trips. Lookups of many names overlap, but a lookup of a
// name the kernel does not know yet waits while a rename holds the folder,
// and renames one after the other would hold it nearly all the time: so the
// names are looked up in bursts between two renames, one round trip for
// many names, the renames waiting meanwhile. Only looks: nothing on disk
// changes, so every rename's outcome is what it would be without.
//
// Threads start only once renames prove slow; on a local file system none
// runs and a rename costs what it did.
// bench_share, 1 ms a request, 10,000 files: apply 0.68x, restore 0.69x a bare renameat2 loop (1.05x unbursted).
//
// A batch and an undo both rename with it: each names, step by step, the
// file to be renamed and its folder.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "filelist/DiskName.h"

namespace kelmora {

class NameWarmer {
public:
    // A burst looks up the names of this many steps, all at once.
    static constexpr size_t kAhead = 64;
    static constexpr size_t kThreads = kAhead;

    // A step's file: its folder (an index, as folderOpened takes it; -1 for
    // a step that renames nothing) and its present name.
    struct Step {
        int folder = -1;
        const FileName* name = nullptr;
    };

    NameWarmer(size_t folders, std::vector<Step> steps);
    ~NameWarmer() { stop(); }
    NameWarmer(const NameWarmer&) = delete;
    NameWarmer& operator=(const NameWarmer&) = delete;

    // The folder of the plan with this index is open as fd: the names of its
    // steps can be looked up from now on. The descriptor must stay open
    // until stop().
    void folderOpened(int folder, int fd);
    // The rename of this step (an index in the steps) comes next. Waits
    // for a burst of lookups when it starts one.
    void reached(size_t step);
    // How long the last rename took: slow ones start the threads.
    void renameTook(std::chrono::steady_clock::duration elapsed);
    // Whether lookups ahead run (renames proved slow).
    bool running() const { return !threads_.empty(); }
    // Ends the lookups and waits for those under way.
    void stop();

private:
    void work();

    const std::vector<Step> steps_;
    std::mutex mutex_;
    std::condition_variable moved_;      // a burst starts, or the end
    std::condition_variable burstDone_;  // its lookups are made
    std::vector<int> fds_;               // per plan folder, -1 while not open
    size_t current_ = 0;                 // the step being renamed
    size_t next_ = 0;                    // the step whose present name is looked up next
    size_t limit_ = 0;                   // where the burst ends: the next starts at this step
    size_t pending_ = 0;                 // lookups of the burst not made yet
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    int slowRenames_ = 0;
};

}  // namespace kelmora
