// Typed values (bool, int, text) by key, kept in one file in the writable directory. A flush
// hands the contents to a writer thread that replaces the file atomically, so the main thread
// never waits for the disk (in a build without threads the flush replaces it at once). One copy of
// the game at a time owns the folder (a lock file); a damaged file is salvaged and set aside; why
// saving does not work is there to be shown.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/runtime/SettingsFile.h"

namespace kovrat {

class AsyncFileWriter;

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.txt";
    // Held (flock) while a copy of the game uses the folder.
    static constexpr const char* kLockFileName = "settings.lock";
    // Damaged files are set aside as "settings.txt.damaged-<date>-<time>" (see DamagedFile);
    // the newest five stay.

    // Reads the file of the current writable directory on first use.
    static SettingsStore* getInstance();
    // Forgets the instance (the next getInstance reads the file again), as a restart would; the
    // flushes asked for are on disk when it returns.
    static void destroyInstance();
    ~SettingsStore();

    // The default comes back when the key was never written (or holds another type).
    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Hands the store's contents to the writer thread and returns at once; false (logged once)
    // when this copy cannot save at all (see getSaveState). Nothing is written when nothing
    // changed since the file was read or written, unless the last write failed: it is retried.
    // Inside a Batch the flush waits for the end of the outermost batch.
    bool flush();
    // Blocks until the writer is idle; true when the last flush asked for is on disk.
    bool waitForFlush();

    // A change of several steps that reaches the disk as one replacement of the file: flushes
    // asked for while a batch is open become one flush when the outermost batch ends.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore* store_;
    };

    // Why the game's changes do not reach the disk, if they do not.
    enum class Problem {
        None,
        NoDirectory,  // no writable directory
        OtherCopy,    // another copy of the game holds the folder
        Unreadable,   // the file is there but cannot be read, or is not a regular file
        WriteFailed,  // the last write failed (full disk, read-only, ...); retried on change
        NoLock,       // the folder's lock file cannot be opened or locked
    };
    struct SaveState {
        Problem problem = Problem::None;
        int error = 0;       // errno of the failure, where there is one
        std::string reason;  // a few words for the player ("the disk is full")
    };
    SaveState getSaveState() const;
    // A few words for the player on why a write failed with this errno ("the disk is full").
    static std::string reasonFor(int error);

    // Whether this copy of the game holds the folder's lock: only then may it write there, or
    // clear away what another run left.
    bool holdsFolder() const { return lockFd_ >= 0; }

    // Another copy takes the folder over (a browser's newer tab, whose player is there now):
    // what was asked for is written first, then the lock goes and this copy saves nothing more,
    // as one that started second; `reason` is what getSaveState tells.
    void handOverFolder(const std::string& reason);

    // Empty when there is no writable directory (the store then lives in memory only).
    std::string getFilePath() const { return path_; }

private:
    using Kind = SettingsFile::Kind;
    using Entry = SettingsFile::Entry;

    explicit SettingsStore(std::string path);
    void load();
    bool takeLock(const std::string& dir);
    void readFile(bool owner);
    bool setAside(const SettingsFile::Damage& damage, size_t kept);
    void block(Problem problem, int error, std::string reason);
    void set(const char* key, Kind kind, std::string text);
    const Entry* find(const char* key, Kind kind) const;
    void endBatch();

    std::string path_;
    int lockFd_ = -1;
    mutable std::mutex mutex_;
    SettingsFile::Entries entries_;
    uint64_t changes_ = 0;    // counts changes since the file was read
    uint64_t submitted_ = 0;  // the value of changes_ last handed to the writer
    int batchDepth_ = 0;
    bool flushWanted_ = false;
    SaveState blocked_;  // a problem that stops every save of this run
    bool blockLogged_ = false;
    std::unique_ptr<AsyncFileWriter> writer_;
};

}  // namespace kovrat
