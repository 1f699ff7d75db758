// Resource look-up by name under a list of roots, and the per-user writable directory.
#include "engine/runtime/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/base/Log.h"

namespace kovrat {

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// Resolves "." and ".." by text alone, so a symbolic link inside a root cannot turn "a/../b" into
// a place outside it. Empty when the name climbs above its root or names nothing.
std::string normaliseResourceName(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out.push_back('/');
        out += p;
    }
    return out;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; every folder it creates is private to the user.
bool makeDirectories(const std::string& dir, int& error) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string prefix = dir.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) == 0) continue;
        const int mkdirError = errno;  // before the stat below can overwrite it
        // A folder that exists is fine, also one we may not create (under a read-only parent).
        if (isDirectory(prefix)) continue;
        error = mkdirError == EEXIST ? ENOTDIR : mkdirError;
        return false;
    }
    return true;
}

std::string executableDirectory(const std::string& executablePath) {
    size_t slash = executablePath.rfind('/');
    if (slash != std::string::npos) return executablePath.substr(0, slash + 1);
#ifdef __EMSCRIPTEN__
    return {};  // a page has no program file; the web build names its resource folder
#else
    // Started through $PATH: argv[0] does not say where the program lives, the kernel does.
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string self(buf, static_cast<size_t>(n));
    slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
#endif
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
    roots_.clear();
    for (const std::string& r : roots) {
        if (r.empty()) continue;
        // Kept absolute, so a full path handed back is found again from any working directory
        // and is never mistaken for a name under a root.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(r, ec);
        roots_.push_back(withSlash(ec ? r : absolute.lexically_normal().string()));
    }
}

std::vector<std::string> FileUtils::defaultResourceRoots(const std::string& executablePath) {
    std::vector<std::string> candidates;
    std::string exeDir = executableDirectory(executablePath);
    if (!exeDir.empty()) {
        candidates.push_back(exeDir + "resources/");
        candidates.push_back(withSlash(exeDir + KOVRAT_RESOURCES_FROM_PROGRAM));
    }
#ifdef KOVRAT_SOURCE_TREE_LOOKUP
    candidates.push_back(withSlash(KOVRAT_SOURCE_RESOURCES));
#endif
#ifdef KOVRAT_INSTALLED_RESOURCES
    candidates.push_back(withSlash(KOVRAT_INSTALLED_RESOURCES));
#endif
    // The same folder can be reached twice (bin/../share/kovrat is the installed folder), and
    // searching it twice only costs look-ups.
    std::vector<std::string> roots;
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (const std::string& c : candidates) {
        struct stat st;
        if (::stat(c.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
        bool duplicate = false;
        for (const auto& s : seen) duplicate = duplicate || s == id;
        if (duplicate) continue;
        seen.push_back(id);
        roots.push_back(c);
    }
    return roots;
}

bool FileUtils::isFileExist(const std::string& fullPath) const {
    struct stat st;
    return !fullPath.empty() && ::stat(fullPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name[0] == '/') return isFileExist(name) ? name : std::string();
    std::string relative = normaliseResourceName(name);
    if (relative.empty()) return {};
    for (const std::string& root : roots_) {
        std::string candidate = root + relative;
        if (isFileExist(candidate)) return candidate;
    }
    return {};
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::string out;
    if (path.empty()) return out;
    const int error = readWholeFile(path, out, kMaxResourceSize);
    if (error != 0) {
        klog("FileUtils: cannot read %s: %s", path.c_str(),
             error == kNotRegularFile ? "not a regular file" : std::strerror(error));
    }
    return out;
}

int FileUtils::readWholeFile(const std::string& fullPath, std::string& out, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer that never comes.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = kNotRegularFile;
    } else if (st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > maxBytes) {
            error = EFBIG;
        } else {
            out.reserve(static_cast<size_t>(st.st_size));
        }
    }
    char buf[65536];
    while (error == 0) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            if (out.size() > maxBytes) error = EFBIG;  // it grew while being read
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    ::close(fd);
    if (error != 0) out.clear();
    return error;
}

std::string FileUtils::defaultWritablePath() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "kovrat/";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return withSlash(home) + ".local/share/kovrat/";
    return {};
}

void FileUtils::setWritablePath(const std::string& directory) {
    std::lock_guard<std::mutex> lock(writableMutex_);
    writableRequested_ = directory;
    writable_.clear();
    writableFailureLogged_ = false;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(writableMutex_);
    if (!writable_.empty()) return writable_;
    std::string dir =
        withSlash(writableRequested_.empty() ? defaultWritablePath() : writableRequested_);
    if (dir.empty()) {
        if (!writableFailureLogged_) klogWarning("FileUtils: no writable directory (HOME is not set)");
        writableFailureLogged_ = true;
        return {};
    }
    int error = 0;
    if (!makeDirectories(dir, error)) {
        if (!writableFailureLogged_) {
            klogWarning("FileUtils: cannot create the writable directory %s: %s", dir.c_str(),
                 std::strerror(error));
        }
        writableFailureLogged_ = true;
        return {};
    }
    writable_ = dir;
    return writable_;
}

}  // namespace kovrat
