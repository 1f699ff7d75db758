// The worker: takes the newest waiting contents, replaces the file, reports, and sleeps.
#include "engine/runtime/AsyncFileWriter.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/runtime/AtomicFile.h"

namespace kovrat {

AsyncFileWriter::AsyncFileWriter(std::string path, std::string logPrefix)
    : path_(std::move(path)), logPrefix_(std::move(logPrefix)) {
#ifndef KOVRAT_NO_THREADS
    worker_ = std::thread([this] { run(); });
#endif
}

AsyncFileWriter::~AsyncFileWriter() {
#ifndef KOVRAT_NO_THREADS
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
#endif
}

uint64_t AsyncFileWriter::submit(std::string data) {
    uint64_t generation;
#ifdef KOVRAT_NO_THREADS
    // Nothing can wait: the contents are on disk (or their failure known) when this returns.
    std::unique_lock<std::mutex> lock(mutex_);
    generation = ++status_.submitted;
    write(lock, std::move(data), generation);
#else
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(data);
        hasPending_ = true;
        generation = ++status_.submitted;
        status_.busy = true;
    }
    wake_.notify_one();
#endif
    return generation;
}

AsyncFileWriter::Status AsyncFileWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !hasPending_ && !writing_; });
    return status_;
}

AsyncFileWriter::Status AsyncFileWriter::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void AsyncFileWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Stopping still writes what waits: the last contents asked for are the ones on disk.
        wake_.wait(lock, [this] { return hasPending_ || stopping_; });
        if (!hasPending_) break;
        std::string data = std::move(pending_);
        pending_.clear();
        hasPending_ = false;
        write(lock, std::move(data), status_.submitted);
        if (!hasPending_) idle_.notify_all();
    }
    status_.busy = false;
    idle_.notify_all();
}

void AsyncFileWriter::write(std::unique_lock<std::mutex>& lock, std::string data,
                            uint64_t generation) {
    writing_ = true;
    lock.unlock();

    const char* step = "";
    const int error = AtomicFile::replace(path_, data, step);
    if (error != 0) {
        klog("%s %s (%s failed: %s)", logPrefix_.c_str(), path_.c_str(), step,
             std::strerror(error));
    }

    lock.lock();
    writing_ = false;
    status_.error = error;
    status_.step = step;
    if (error == 0) status_.written = generation;
    status_.busy = hasPending_;
}

}  // namespace kovrat
