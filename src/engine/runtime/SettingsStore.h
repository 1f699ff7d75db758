// Typed values (bool, int, text) by key, kept in one file in the writable directory. A flush
// replaces the file atomically; a damaged file is set aside and the store starts empty.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace kovrat {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.txt";

    // Reads the file of the current writable directory on first use.
    static SettingsStore* getInstance();
    // Forgets the instance (the next getInstance reads the file again), as a restart would.
    static void destroyInstance();

    // The default comes back when the key was never written (or holds another type).
    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the store to disk, replacing the file atomically; false (and a log line) when it
    // could not. Nothing is written when nothing changed since the file was read or written.
    bool flush();
    // Empty when there is no writable directory (the store then lives in memory only).
    std::string getFilePath() const { return path_; }

private:
    enum class Kind { Bool, Int, Text };
    struct Entry {
        Kind kind;
        std::string text;  // the value as text: "0"/"1", a decimal number, or the text itself
    };

    explicit SettingsStore(std::string path);
    void load();
    void set(const char* key, Kind kind, std::string text);
    const Entry* find(const char* key, Kind kind) const;

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    bool dirty_ = true;  // memory differs from the file (or the file is not known to be good)
};

}  // namespace kovrat
