// The desktop log: a file per run, rotated at start, and a terminal that stays quiet.
#include "app/DesktopLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace kovrat {

namespace {
// Takes every line of the program's log through a level sink and sends it to the terminal, to a
// log file, or to both. The constructor installs the sink and the destructor puts the former one
// back. Lines that arrive before open() wait in early_; open() renames the older logs, creates the
// new file and writes the waiting lines first. write() and open() share their state under one
// mutex, and writeToFile() relies on its caller holding it.
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Debug:
            return "debug";
        default:
            return "info";
    }
}

// Local time with milliseconds, such as "2024-05-01 12:00:00.042". If the local time cannot be
// worked out, the plain count of seconds takes the date's place.
std::string timestamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    char text[40];
    size_t n = localtime_r(&now.tv_sec, &local)
                   ? std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)
                   : 0;
    if (n == 0)
        n = static_cast<size_t>(
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(now.tv_sec)));
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(now.tv_usec / 1000));
    return text;
}
// The log file made afresh: O_NOFOLLOW, so that a link left at its name (a rotation that
// failed) is not followed to wherever it points, and only a regular file is written.
std::FILE* createLogFile(const std::string& path, std::string& why) {
    // O_NONBLOCK keeps the open from waiting for a reader when a pipe lies at this name. It is
    // taken off again once the file proves regular.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return nullptr;
    }
    // Asks about the opened descriptor, not the path, so the answer concerns the very file that
    // will be written.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the FILE owns the descriptor, and the caller closes both with fclose(). Only when
    // fdopen() fails must the descriptor be closed by itself.
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}
}  // namespace

DesktopLog::DesktopLog(bool verbose, std::FILE* terminal, long maxBytes)
    : verbose_(verbose), terminal_(terminal), maxBytes_(maxBytes) {
    // The sink holds `this`, so the object has to stay at its address for as long as the sink is
    // installed.
    previous_ =
        Log::setLevelSink([this](LogLevel level, const std::string& line) { write(level, line); });
}

DesktopLog::~DesktopLog() {
    // The sink goes back before the file is closed, so that later lines no longer come to this
    // object.
    Log::setLevelSink(std::move(previous_));
    if (file_) std::fclose(file_);
}

bool DesktopLog::open(const std::string& folder, const std::string& notHeld) {
    std::string failure;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (folder.empty()) {
            failure = "no data directory; the log is kept in no file";
        } else if (!notHeld.empty()) {
            // The folder's log is the running copy's: rotated away, it would be lost.
            failure = "the log is kept in no file: " + notHeld;
        } else {
            std::string base = folder + kFileName;
            // Oldest first, so each name is free before it is needed: with three kept runs .2
            // becomes .3, .1 becomes .2, and the last log becomes .1. The other way round, one
            // file would be carried through all the names.
            for (int i = kKeptRuns; i >= 1; --i) {
                std::string from = i == 1 ? base : base + "." + std::to_string(i - 1);
                std::string to = base + "." + std::to_string(i);
                std::rename(from.c_str(), to.c_str());  // a missing older run is no fault
            }
            std::string why;
            file_ = createLogFile(base, why);
            if (file_) {
                path_ = base;
            } else {
                failure = "cannot write the log file " + base + ": " + why;
            }
        }
        // Set even when there is no file: lines then stop piling up in early_, and writeToFile()
        // drops them.
        opened_ = true;
        for (const auto& entry : early_) writeToFile(entry.first, entry.second);
        early_.clear();
        ok = file_ != nullptr;
    }
    // Not under the lock: the warning comes back through write().
    if (!failure.empty()) klogWarning("%s", failure.c_str());
    return ok;
}

// Info lines reach the file even when the terminal stays quiet; debug lines reach neither without
// verbose.
void DesktopLog::write(LogLevel level, const std::string& line) {
    if (level == LogLevel::Debug && !verbose_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const bool plain = level == LogLevel::Info || level == LogLevel::Debug;
    if (terminal_ && (verbose_ || !plain)) {
        if (plain) {
            std::fprintf(terminal_, "%s\n", line.c_str());
        } else {
            std::fprintf(terminal_, "kovrat: %s: %s\n", levelName(level), line.c_str());
        }
        std::fflush(terminal_);
    }
    if (!opened_) {
        early_.emplace_back(level, line);
        return;
    }
    writeToFile(level, line);
}

void DesktopLog::writeToFile(LogLevel level, const std::string& line) {
    if (!file_ || full_) return;
    std::string entry = timestamp() + " " + levelName(level) + " " + line + "\n";
    // The first line that would pass the limit closes the file to all later ones, even shorter
    // ones. With a limit of 100 and 90 written, a 20-byte entry is dropped and the notice takes
    // its place, itself going past the count.
    if (written_ + static_cast<long>(entry.size()) > maxBytes_) {
        full_ = true;
        std::fprintf(file_, "%s info the log file is full; later lines are left out\n",
                     timestamp().c_str());
        std::fflush(file_);
        return;
    }
    std::fwrite(entry.data(), 1, entry.size(), file_);
    // Flushed line by line, so the last lines before a crash are in the file.
    std::fflush(file_);
    written_ += static_cast<long>(entry.size());
}

}  // namespace kovrat
