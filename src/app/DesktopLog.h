// Where the desktop program's log goes: every line into a bounded file in the data directory,
// where the last few runs are kept, and onto the terminal only warnings and errors, unless the
// player asked for everything (--verbose). Debug lines are written only then.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace kovrat {

class DesktopLog {
public:
    static constexpr const char* kFileName = "kovrat.log";
    // Older runs are kept as kovrat.log.1 (the one before) up to kovrat.log.<kKeptRuns>.
    static constexpr int kKeptRuns = 3;
    // One run writes at most this much; later lines still reach the terminal when they would.
    static constexpr long kMaxBytes = 1L << 20;

    // Takes over the log's sink at once; lines written before open() are kept for the file.
    explicit DesktopLog(bool verbose, std::FILE* terminal = stderr, long maxBytes = kMaxBytes);
    // Gives the log its previous sink back.
    ~DesktopLog();
    DesktopLog(const DesktopLog&) = delete;
    DesktopLog& operator=(const DesktopLog&) = delete;

    // Moves the older runs' files one step back and starts kovrat.log in the folder (which ends
    // with '/'), never through a link planted there. Only the copy of the game that holds the
    // folder may: `notHeld` says why this one does not (another copy runs), and then nothing in
    // the folder changes. Then, without a folder, or when the file cannot be made, the log only
    // reaches the terminal, and a warning says so.
    bool open(const std::string& folder, const std::string& notHeld = std::string());
    // The file written, or the empty text.
    std::string path() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return path_;
    }

private:
    void write(LogLevel level, const std::string& line);
    void writeToFile(LogLevel level, const std::string& line);

    // Lines arrive from any thread, under the log's own lock; open() comes from the main thread.
    mutable std::mutex mutex_;
    bool verbose_;
    std::FILE* terminal_;
    long maxBytes_;
    std::FILE* file_ = nullptr;
    long written_ = 0;
    bool full_ = false;
    bool opened_ = false;
    std::string path_;
    std::vector<std::pair<LogLevel, std::string>> early_;  // lines from before open()
    Log::LevelSink previous_;
};

}  // namespace kovrat
