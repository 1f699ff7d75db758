// The replacement: write, sync and rename, each step named when it fails.
#include "engine/runtime/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace kovrat {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
AtomicFile::StepHook& hookSlot() {
    static AtomicFile::StepHook hook;
    return hook;
}

AtomicFile::DoneHook& doneSlot() {
    static AtomicFile::DoneHook hook;
    return hook;
}

int runHook(const char* step, const std::string& path, const std::string& data) {
    AtomicFile::StepHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = hookSlot();
    }
    return hook ? hook(step, path, data) : 0;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// O_EXCL with O_CREAT already refuses a planted symbolic link; O_NOFOLLOW says so twice.
int createTemporary(const std::string& path, std::string& tmp) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 mix{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + ".tmp-";
        for (int i = 0; i < 6; ++i) tmp.push_back(letters[mix() % (sizeof letters - 1)]);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void AtomicFile::setStepHook(StepHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hookSlot() = std::move(hook);
}

void AtomicFile::setDoneHook(DoneHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    doneSlot() = std::move(hook);
}

int AtomicFile::replace(const std::string& path, const std::string& data, const char*& step,
                        Sync sync) {
    step = "create";
    std::string tmp;
    int error = runHook(step, path, data);
    int fd = -1;
    if (error == 0) {
        fd = createTemporary(path, tmp);
        if (fd < 0) error = errno;
    }
    if (error == 0) {
        step = "write";
        error = runHook(step, path, data);
        if (error == 0 && !writeAll(fd, data)) error = errno;
    }
    if (error == 0 && sync == Sync::ToDisk) {
        step = "sync";
        error = runHook(step, path, data);
        if (error == 0 && ::fsync(fd) != 0) error = errno;
    }
    if (fd >= 0 && ::close(fd) != 0 && error == 0) {
        step = "close";
        error = errno;
    }
    if (error == 0) {
        step = "rename";
        error = runHook(step, path, data);
        if (error == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
    }
    if (error != 0 && fd >= 0) ::unlink(tmp.c_str());
    if (error == 0) {
        DoneHook done;
        {
            std::lock_guard<std::mutex> lock(hookMutex());
            done = doneSlot();
        }
        if (done) done(path);
    }
    // The folder is not synced: after a power cut the rename may be lost, which leaves the
    // previous contents, complete. A save happens at every move, and a sync of the folder as
    // well would make each one cost half as much again.
    return error;
}

void AtomicFile::removeStaleTemporaries(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string oldName = base + ".tmp", prefix = base + ".tmp-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == oldName || name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
    }
    ::closedir(d);
    // unlink removes a planted symbolic link itself, never what it points to.
    for (const std::string& name : stale) ::unlink((dir + name).c_str());
}

}  // namespace kovrat
