// One file written off the main thread: the caller hands over whole contents and goes on; a
// worker thread replaces the file with them (AtomicFile), always with the newest contents asked
// for, never an older set after a newer one. Every file shares one worker, which takes them in
// the order of their newest contents: a file handed over after another reaches the disk after it
// (the game history before the settings that forget the game it records). In a build without
// threads (KOVRAT_NO_THREADS) the same replacement happens at once, on the caller's thread,
// before submit returns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace kovrat {

class AsyncFileWriter {
public:
    // What the worker last did. `generation` counts submissions from 1; 0 means none yet.
    struct Status {
        uint64_t submitted = 0;  // the newest contents handed over
        uint64_t written = 0;    // the newest contents known to be on disk
        int error = 0;           // errno of the last replacement (0: it succeeded)
        const char* step = "";   // its failed step, as AtomicFile names it
        bool busy = false;       // contents are waiting or being written
    };

    // A failed write logs one line: `logPrefix` (such as "SettingsStore: cannot save settings
    // to"), the path, and the failed step with its reason.
    AsyncFileWriter(std::string path, std::string logPrefix);
    // Writes whatever is still waiting for this file (and so whatever was handed over before
    // it); the worker stops with the last writer.
    ~AsyncFileWriter();
    AsyncFileWriter(const AsyncFileWriter&) = delete;
    AsyncFileWriter& operator=(const AsyncFileWriter&) = delete;

    // Hands over the file's next contents and returns their generation. Contents still waiting
    // are replaced: only the newest reach the disk, after those of the files handed over before.
    uint64_t submit(std::string data);
    // Blocks until nothing of this file waits or is being written; the status then.
    Status wait();
    Status status() const;
    const std::string& path() const { return path_; }

private:
    class Worker;
    // Replaces the file with the contents of `generation`; `lock` (the worker's) is held on entry
    // and on return, but not while the disk works.
    void write(std::unique_lock<std::mutex>& lock, std::string data, uint64_t generation);

    const std::string path_, logPrefix_;
    // Guarded by the worker's mutex.
    std::string pending_;
    bool hasPending_ = false, writing_ = false;
    Status status_;
};

}  // namespace kovrat
