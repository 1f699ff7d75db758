// Collects the log lines written while it lives, then gives the previous sink back. The lines are
// kept under a lock of their own: lines written on Java threads are read after a Java-side join,
// which ThreadSanitizer cannot see.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace ktest {

class LogCapture {
public:
    LogCapture() {
        previous_ = kovrat::Log::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { kovrat::Log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: another thread may still be writing.
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
    // How many lines contain the fragment.
    int count(const std::string& fragment) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const std::string& line : lines_) n += line.find(fragment) != std::string::npos;
        return n;
    }

private:
    kovrat::Log::Sink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace ktest
