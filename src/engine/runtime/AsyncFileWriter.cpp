// The worker: takes the file whose newest contents wait longest, replaces it, reports, and
// sleeps when none waits.
#include "engine/runtime/AsyncFileWriter.h"

#include <algorithm>
#include <cstring>
#include <deque>
#ifndef KOVRAT_NO_THREADS
#include <thread>
#endif

#include "engine/base/Log.h"
#include "engine/runtime/AtomicFile.h"

namespace kovrat {

// One thread for every file, started with the first writer and stopped with the last.
class AsyncFileWriter::Worker {
public:
    // Never destroyed: writers held by single instances may go at exit in any order.
    static Worker& get() {
        static Worker* worker = new Worker();
        return *worker;
    }

    std::mutex mutex;
    std::condition_variable idle;  // a write finished

    void attach() {
#ifndef KOVRAT_NO_THREADS
        std::lock_guard<std::mutex> lock(mutex);
        if (writers_++ == 0) {
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
#endif
    }
    void detach() {
#ifndef KOVRAT_NO_THREADS
        std::thread stopped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (--writers_ != 0) return;
            stopping_ = true;
            stopped = std::move(thread_);
        }
        wake_.notify_one();
        stopped.join();
#endif
    }
#ifndef KOVRAT_NO_THREADS
    // Writers with contents waiting, in the order of their newest submission.
    std::deque<AsyncFileWriter*> queue;

    // With `lock` held: the writer's contents go to the end of the line.
    void enqueue(AsyncFileWriter* writer) {
        queue.erase(std::remove(queue.begin(), queue.end(), writer), queue.end());
        queue.push_back(writer);
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Stopping still writes what waits: the last contents asked for are the ones on disk.
            wake_.wait(lock, [this] { return !queue.empty() || stopping_; });
            if (queue.empty()) break;
            AsyncFileWriter* writer = queue.front();
            queue.pop_front();
            std::string data = std::move(writer->pending_);
            writer->pending_.clear();
            writer->hasPending_ = false;
            writer->write(lock, std::move(data), writer->status_.submitted);
        }
    }

    std::condition_variable wake_;
    size_t writers_ = 0;
    bool stopping_ = false;
    std::thread thread_;
#endif
};

AsyncFileWriter::AsyncFileWriter(std::string path, std::string logPrefix)
    : path_(std::move(path)), logPrefix_(std::move(logPrefix)) {
    Worker::get().attach();
}

AsyncFileWriter::~AsyncFileWriter() {
    wait();
    Worker::get().detach();
}

uint64_t AsyncFileWriter::submit(std::string data) {
    Worker& worker = Worker::get();
    std::unique_lock<std::mutex> lock(worker.mutex);
    const uint64_t generation = ++status_.submitted;
#ifdef KOVRAT_NO_THREADS
    // Nothing can wait: the contents are on disk (or their failure known) when this returns.
    write(lock, std::move(data), generation);
#else
    pending_ = std::move(data);
    hasPending_ = true;
    status_.busy = true;
    worker.enqueue(this);
#endif
    return generation;
}

void AsyncFileWriter::write(std::unique_lock<std::mutex>& lock, std::string data,
                            uint64_t generation) {
    writing_ = true;
    status_.busy = true;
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
    Worker::get().idle.notify_all();
}

AsyncFileWriter::Status AsyncFileWriter::wait() {
    Worker& worker = Worker::get();
    std::unique_lock<std::mutex> lock(worker.mutex);
    worker.idle.wait(lock, [this] { return !hasPending_ && !writing_; });
    return status_;
}

AsyncFileWriter::Status AsyncFileWriter::status() const {
    std::lock_guard<std::mutex> lock(Worker::get().mutex);
    return status_;
}

}  // namespace kovrat
