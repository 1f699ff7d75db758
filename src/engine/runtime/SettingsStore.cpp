// The store: the lock of the folder, the file read (salvaged when damaged, refused when it is not
// a plain readable file) and the flushes, which the writer thread carries out in order.
#include "engine/runtime/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/runtime/AsyncFileWriter.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/DamagedFile.h"
#include "engine/runtime/FileUtils.h"

namespace kovrat {

namespace {

// Far beyond any real settings file; refusing more keeps a stray huge file from eating memory.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<SettingsStore>& instanceSlot() {
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<SettingsStore>& slot = instanceSlot();
    if (!slot) {
        std::string dir = FileUtils::getInstance()->getWritablePath();
        slot.reset(new SettingsStore(dir.empty() ? std::string() : dir + kFileName));
        slot->load();
    }
    return slot.get();
}

void SettingsStore::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot().reset();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

std::string SettingsStore::reasonFor(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "the data folder cannot be written";
        case ENOENT:
            return "the data folder is gone";
        default:
            return std::strerror(error);
    }
}

SettingsStore::~SettingsStore() {
    writer_.reset();  // writes what is still waiting
    if (lockFd_ >= 0) ::close(lockFd_);
}

void SettingsStore::block(Problem problem, int error, std::string reason) {
    blocked_ = SaveState{problem, error, std::move(reason)};
}

bool SettingsStore::takeLock(const std::string& dir) {
    const std::string lockPath = dir + kLockFileName;
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openError = lockFd_ < 0 ? errno : 0;
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = lockFd_ < 0 ? openError : errno;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    if (openError == 0 && error == EWOULDBLOCK) {
        // Two copies saving in turn would each undo the other's moves and scores. The first
        // copy keeps the folder; this one plays on without saving, and says so.
        klog("SettingsStore: another copy of the game is using %s; this one will not save",
             dir.c_str());
        block(Problem::OtherCopy, 0, "another copy of the game is running");
        return false;
    }
    // Without the lock this copy cannot know that it is the only one: a link, a folder or
    // another user's file in its place would otherwise let two copies save over each other.
    const std::string why = error == ELOOP ? "it is a symbolic link" : std::strerror(error);
    klog("SettingsStore: cannot %s the lock file %s (%s); this copy will not save",
         openError != 0 ? "open" : "lock", lockPath.c_str(), why.c_str());
    block(Problem::NoLock, error, std::string(kLockFileName) + " cannot be used: " + why);
    blockLogged_ = true;
    return false;
}

void SettingsStore::load() {
    entries_.clear();
    if (path_.empty()) {
        block(Problem::NoDirectory, 0, "there is no data folder");
        return;
    }
    const std::string dir = folderOf(path_);
    const bool owner = takeLock(dir);
    if (owner) AtomicFile::removeStaleTemporaries(path_);
    readFile(owner);
}

void SettingsStore::readFile(bool owner) {
    std::string data;
    const int error = FileUtils::readWholeFile(path_, data, kMaxFileSize);
    if (error == ENOENT) return;
    if (error != 0 && error != EFBIG) {
        // Not damage: the file may be whole and only out of reach for now (permissions, a disk
        // error, a FIFO or folder in its place). It is left alone, and so is everything else.
        const std::string why =
            error == FileUtils::kNotRegularFile ? "not a regular file" : std::strerror(error);
        klog("SettingsStore: cannot read %s (%s); it is left as it is and nothing will be saved",
             path_.c_str(), why.c_str());
        block(Problem::Unreadable, error, std::string(kFileName) + " cannot be read: " + why);
        blockLogged_ = true;
        return;
    }

    SettingsFile::Damage damage;
    if (error == EFBIG) {
        damage.damaged = damage.foreign = true;
        damage.why = "too large";
    } else {
        entries_ = SettingsFile::read(data, damage);
    }
    if (!damage.damaged) return;
    if (!owner) {
        // The copy that owns the folder deals with the file; this one only reads what it can.
        klog("SettingsStore: damaged settings file %s (%s)", path_.c_str(),
             damage.describe().c_str());
        return;
    }
    if (setAside(damage, entries_.size())) {
        // What was salvaged replaces the damaged file at once, not at the first move.
        changes_ = 1;
        flush();
    }
}

bool SettingsStore::setAside(const SettingsFile::Damage& damage, size_t kept) {
    // The damaged file keeps its name too while the salvaged contents replace it there.
    std::string aside;
    const int error = DamagedFile::setAside(path_, true, aside);
    if (error != 0) {
        klog(
            "SettingsStore: damaged settings file could not be set aside: %s (%s; %s); nothing "
            "will be saved",
            path_.c_str(), damage.describe().c_str(), std::strerror(error));
        block(Problem::Unreadable, error, "the damaged settings file cannot be set aside");
        blockLogged_ = true;
        return false;
    }
    klog("SettingsStore: damaged settings file set aside: %s (%s; kept %zu %s)", aside.c_str(),
         damage.describe().c_str(), kept, kept == 1 ? "entry" : "entries");
    return true;
}

const SettingsStore::Entry* SettingsStore::find(const char* key, Kind kind) const {
    if (!key) return nullptr;
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
}

void SettingsStore::set(const char* key, Kind kind, std::string text) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.kind == kind && it->second.text == text) return;
    entries_[key] = Entry{kind, std::move(text)};
    ++changes_;
}

bool SettingsStore::getBoolForKey(const char* key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, Kind::Bool);
    return e ? e->text == "1" : defaultValue;
}

int SettingsStore::getIntegerForKey(const char* key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, Kind::Int);
    int value = defaultValue;
    if (e) SettingsFile::parseInt(e->text.data(), e->text.data() + e->text.size(), value);
    return value;
}

std::string SettingsStore::getStringForKey(const char* key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, Kind::Text);
    return e ? e->text : defaultValue;
}

void SettingsStore::setBoolForKey(const char* key, bool value) {
    set(key, Kind::Bool, value ? "1" : "0");
}

void SettingsStore::setIntegerForKey(const char* key, int value) {
    set(key, Kind::Int, std::to_string(value));
}

void SettingsStore::setStringForKey(const char* key, const std::string& value) {
    set(key, Kind::Text, value);
}

bool SettingsStore::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (batchDepth_ > 0) {
        flushWanted_ = true;
        return blocked_.problem == Problem::None;
    }
    if (blocked_.problem != Problem::None) {
        if (!blockLogged_ && blocked_.problem == Problem::NoDirectory) {
            klog("SettingsStore: no writable directory; settings not saved");
        }
        blockLogged_ = true;
        return false;
    }
    if (!writer_) {
        writer_ =
            std::make_unique<AsyncFileWriter>(path_, "SettingsStore: cannot save settings to");
    }
    const AsyncFileWriter::Status status = writer_->status();
    const bool lastFailed = status.written < status.submitted && !status.busy;
    if (changes_ == submitted_ && !lastFailed) return true;
    // Made here, under the lock, so the file holds exactly the state of this moment; the disk
    // work is the writer's.
    std::string data = SettingsFile::write(entries_);
    submitted_ = changes_;
    lock.unlock();
    writer_->submit(std::move(data));
    return true;
}

bool SettingsStore::waitForFlush() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (blocked_.problem != Problem::None) return false;
    AsyncFileWriter* writer = writer_.get();
    lock.unlock();
    if (!writer) return true;  // nothing was ever asked for
    const AsyncFileWriter::Status status = writer->wait();
    return status.error == 0 && status.written == status.submitted;
}

void SettingsStore::handOverFolder(const std::string& reason) {
    waitForFlush();
    std::lock_guard<std::mutex> lock(mutex_);
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if (blocked_.problem == Problem::None) {
        klog("SettingsStore: the folder is handed over to another copy; this one will not save");
        block(Problem::OtherCopy, 0, reason);
        blockLogged_ = true;
    }
}

SettingsStore::SaveState SettingsStore::getSaveState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (blocked_.problem != Problem::None) return blocked_;
    if (!writer_) return {};
    const AsyncFileWriter::Status status = writer_->status();
    // A failure stands until a later write succeeds.
    if (status.error == 0 || status.written >= status.submitted) return {};
    return SaveState{Problem::WriteFailed, status.error, reasonFor(status.error)};
}

SettingsStore::Batch::Batch() : store_(SettingsStore::getInstance()) {
    std::lock_guard<std::mutex> lock(store_->mutex_);
    ++store_->batchDepth_;
}

SettingsStore::Batch::~Batch() {
    store_->endBatch();
}

void SettingsStore::endBatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--batchDepth_ > 0 || !flushWanted_) return;
        flushWanted_ = false;
    }
    flush();
}

}  // namespace kovrat
