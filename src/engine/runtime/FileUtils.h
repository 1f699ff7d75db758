// Finding files: resources by name under the resource roots, and the writable directory where the
// game keeps its settings and pictures.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kovrat {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folders searched in order for a resource name such as "res/bg.png". Each is kept with a
    // trailing '/'; empty entries are dropped. Set at start-up, before other threads look up files.
    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getResourceRoots() const { return roots_; }
    // Roots a program uses when none is given, only those that exist: <exe dir>/resources/, the
    // installed resources seen from the installed program (<exe dir>/../share/kovrat/, or
    // <exe dir>/../share/games/kovrat/ for the package's games/), the source tree's resources/
    // folder unless the build left it out, then the installed resources' absolute folder.
    static std::vector<std::string> defaultResourceRoots(const std::string& executablePath);

    // Full path of a resource file (root + name), or the empty text when no root has it. An
    // absolute path that exists is returned as it is. A name whose ".." parts would climb out of
    // a root finds nothing.
    std::string fullPathForFilename(const std::string& name) const;
    // True for an existing file that is not a directory.
    bool isFileExist(const std::string& fullPath) const;
    // Whole contents of a resource (by name) or of a file (by absolute path); empty (and one log
    // line) when it cannot be read, is not a regular file or is larger than kMaxResourceSize.
    std::string getStringFromFile(const std::string& name) const;
    static constexpr size_t kMaxResourceSize = 64 * 1024 * 1024;
    // Whole contents of the regular file at a full path. 0, or the errno of what failed: EFBIG
    // when the file holds more than maxBytes, kNotRegularFile for a folder, FIFO, device...
    // (which is never waited on); `out` is empty after a failure.
    static int readWholeFile(const std::string& fullPath, std::string& out,
                             size_t maxBytes = SIZE_MAX);
    static constexpr int kNotRegularFile = EINVAL;

    // The writable directory, always ending with '/'; created (mode 0700) on first use. Empty
    // when it cannot be created; the next call tries again.
    std::string getWritablePath() const;
    // An explicit directory (tests, --data-dir); the empty text goes back to the default.
    void setWritablePath(const std::string& directory);
    // $XDG_DATA_HOME/kovrat/, else $HOME/.local/share/kovrat/; empty when neither is set.
    static std::string defaultWritablePath();

private:
    std::vector<std::string> roots_;
    std::string writableRequested_;
    mutable std::mutex writableMutex_;
    mutable std::string writable_;  // the created directory; empty until created
    mutable bool writableFailureLogged_ = false;
};

}  // namespace kovrat
