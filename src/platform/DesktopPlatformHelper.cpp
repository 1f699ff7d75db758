// Desktop stand-ins for the host application's services.
#include "platform/DesktopPlatformHelper.h"

#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#ifndef KOVRAT_NO_THREADS
#include <thread>
#endif

#include "engine/base/Log.h"
#include "engine/runtime/AsyncFileWriter.h"
#include "engine/runtime/FileUtils.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace {

const char* const kDeviceIdFile = "device-id";
const size_t kDeviceIdLength = 32;

// Accepts just the form makeDeviceId prints, 32 lower-case hex digits; an upper-case digit makes
// the stored text count as damaged.
bool isDeviceId(const std::string& text) {
    if (text.size() != kDeviceIdLength) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string makeDeviceId() {
    uint32_t words[4];
    try {
        std::random_device device;
        for (uint32_t& w : words) w = device();
    } catch (...) {
        // No entropy source: the clock and the process still make a clash unlikely.
        std::seed_seq seed{
            static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
            static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()),
            static_cast<uint32_t>(getpid())};
        std::mt19937 mix(seed);
        for (uint32_t& w : words) w = mix();
    }
    char text[kDeviceIdLength + 1];
    // Zero padding keeps the length fixed: a word of 0x1f prints as 0000001f, so four words always
    // fill 32 characters and pass isDeviceId.
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

// The stored identifier, or the empty text when the file is missing or damaged; `error` gets
// the errno of a failed read.
std::string readDeviceId(const std::string& path, int* error = nullptr) {
    // Only a small regular file: a FIFO in its place would block the start for ever.
    std::string text;
    const int failed = kovrat::FileUtils::readWholeFile(path, text, 64);
    if (error) *error = failed;
    if (failed != 0) return {};
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return isDeviceId(text) ? text : std::string();
}

// Not synced here: the id is put in place at once (that decides it, see below) and made to last by
// the writer thread, never by the player's frame waiting for the disk.
bool writeWhole(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(path.c_str());
    return ok;
}

std::mutex& deviceIdWriterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<kovrat::AsyncFileWriter>& deviceIdWriter() {
    static std::unique_ptr<kovrat::AsyncFileWriter> writer;
    return writer;
}

// The id this copy put in place, replaced with itself by the writer thread: synced, and on disk
// before the settings handed over after it (which hold scores bound to it).
void makeLasting(const std::string& path, const std::string& id) {
    std::lock_guard<std::mutex> lock(deviceIdWriterMutex());
    std::unique_ptr<kovrat::AsyncFileWriter>& writer = deviceIdWriter();
    if (!writer || writer->path() != path) {
        writer = std::make_unique<kovrat::AsyncFileWriter>(path, "DesktopPlatformHelper: cannot store");
    }
    writer->submit(id + "\n");
}

// Two copies of the game starting together must agree on one identifier: the new one is written
// beside the final name and linked into place, which fails when another copy got there first.
std::string loadOrMakeDeviceId() {
    std::string dir = kovrat::FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) {
        klogWarning(
            "DesktopPlatformHelper: no writable directory; the device id lasts until the program "
            "ends");
        return makeDeviceId();
    }
    std::string path = dir + kDeviceIdFile;
    int error = 0;
    std::string id = readDeviceId(path, &error);
    if (!id.empty()) return id;
    if (error == kovrat::FileUtils::kNotRegularFile) {
        klog("DesktopPlatformHelper: %s is not a regular file; it is replaced", path.c_str());
    }

    id = makeDeviceId();
    std::string scratch = path + "." + id.substr(0, 8) + ".new";
    if (!writeWhole(scratch, id + "\n")) {
        klogWarning("DesktopPlatformHelper: cannot write %s: %s", scratch.c_str(), std::strerror(errno));
        return id;
    }
    bool placed = link(scratch.c_str(), path.c_str()) == 0;
    if (!placed) {
        int error = errno;
        std::string stored = readDeviceId(path);
        if (!stored.empty()) {
            id = stored;  // another copy's, which that copy makes last
        } else if (rename(scratch.c_str(), path.c_str()) == 0) {
            placed = true;
        } else {
            // A damaged file is replaced; when even that fails the id lasts for this run only.
            klogWarning("DesktopPlatformHelper: cannot store %s: %s", path.c_str(),
                 std::strerror(error == EEXIST ? errno : error));
        }
    }
    unlink(scratch.c_str());
    if (placed) makeLasting(path, id);
    return id;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::mutex& noticeMutex() {
    static std::mutex m;
    return m;
}
DesktopPlatformHelper::NoticeSink& noticeSink() {
    static DesktopPlatformHelper::NoticeSink sink;
    return sink;
}

const char* const kNoBrowser = "No browser could be started";

#ifdef __EMSCRIPTEN__
// A page opens addresses itself (the web build's own platform service); there is no program to
// start.
void openInBrowser(const std::string&) {
    DesktopPlatformHelper::notify(kNoBrowser);
}
#else
void openInBrowser(const std::string& address) {
    // An argument vector, never a shell: nothing in the address is interpreted.
    char program[] = "xdg-open";
    std::string argument = address;
    char* argv[] = {program, argument.data(), nullptr};
    // What xdg-open and the browsers it tries print goes to the log, not the player's terminal.
    int out[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#ifndef KOVRAT_NO_THREADS  // without a thread to read the pipe, the output stays the program's
    if (pipe2(out, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    }
#endif
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] >= 0) close(out[1]);
    if (rc != 0) {
        if (out[0] >= 0) close(out[0]);
        klogWarning("DesktopPlatformHelper::viewURL: cannot start xdg-open: %s", std::strerror(rc));
        DesktopPlatformHelper::notify(kNoBrowser);
        return;
    }
    klog("DesktopPlatformHelper::viewURL opens %s", address.c_str());
    DesktopPlatformHelper::notify("Opening the page in the browser");
#ifdef KOVRAT_NO_THREADS
    // Nothing can wait for xdg-open here: its status is collected only when the program ends.
    (void)pid;
#else
    // Reaped in the background so that no zombie is left; xdg-open may wait for the browser,
    // and says by its status when it found none.
    const int fromChild = out[0];
    std::thread([pid, address, fromChild] {
        if (fromChild >= 0) {
            std::string pending;
            char buf[512];
            ssize_t n;
            while ((n = read(fromChild, buf, sizeof buf)) != 0) {
                if (n < 0) {
                    if (errno == EINTR) continue;
                    break;
                }
                pending.append(buf, static_cast<size_t>(n));
                size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    klog("xdg-open: %s", pending.substr(0, end).c_str());
                    pending.erase(0, end + 1);
                }
            }
            if (!pending.empty()) klog("xdg-open: %s", pending.c_str());
            close(fromChild);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        klogWarning("DesktopPlatformHelper::viewURL: xdg-open could not open %s (status %d)",
                    address.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        DesktopPlatformHelper::notify(kNoBrowser);
    }).detach();
#endif
}
#endif

}  // namespace

DesktopPlatformHelper::~DesktopPlatformHelper() = default;

void DesktopPlatformHelper::finishWrites() {
    std::lock_guard<std::mutex> lock(deviceIdWriterMutex());
    deviceIdWriter().reset();
}

void DesktopPlatformHelper::setNoticeSink(NoticeSink sink) {
    std::lock_guard<std::mutex> lock(noticeMutex());
    noticeSink() = std::move(sink);
}

void DesktopPlatformHelper::notify(const std::string& text) {
    NoticeSink sink;
    {
        std::lock_guard<std::mutex> lock(noticeMutex());
        sink = noticeSink();
    }
    if (sink) sink(text);
}

std::string DesktopPlatformHelper::getSerialNO() {
    // Held through the load as well, so threads asking at the same time get one identifier. An id
    // that could not be stored still stays the same until this object goes.
    std::lock_guard<std::mutex> lock(idMutex_);
    if (deviceId_.empty()) deviceId_ = loadOrMakeDeviceId();
    return deviceId_;
}

std::string DesktopPlatformHelper::browserAddressFor(const std::string& address) {
    for (char c : address) {
        unsigned char u = static_cast<unsigned char>(c);
        // Refuses spaces, control characters and DEL. The unsigned cast matters: where char is
        // signed, a byte such as 0xC3 would be negative and fall under the first test.
        if (u <= 0x20 || u == 0x7F) return {};
    }
    static const char kMarket[] = "market://details?id=";
    // The array's size counts its closing zero byte, hence the minus one. This match is
    // case-sensitive, unlike the web schemes below.
    if (address.compare(0, sizeof kMarket - 1, kMarket) == 0) {
        std::string id = address.substr(sizeof kMarket - 1);
        if (id.empty()) return {};
        for (char c : id) {
            // With this set an id cannot add to the query: a.b_c is carried over unchanged, while
            // a.b&x=1 is refused because of the & sign.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return {};
        }
        return std::string("https://") + KOVRAT_STORE_HOST + "/store/apps/details?id=" + id;
    }
    // The lengths 8 and 7 are those of the prefixes themselves, so a bare scheme with nothing
    // after it is refused.
    if ((startsWithNoCase(address, "https://") && address.size() > 8) ||
        (startsWithNoCase(address, "http://") && address.size() > 7)) {
        return address;
    }
    return {};
}

void DesktopPlatformHelper::viewURL(std::string address) {
    std::string target = browserAddressFor(address);
    if (target.empty()) {
        klog("DesktopPlatformHelper::viewURL: only web and store addresses are opened");
        return;
    }
    if (std::getenv("KOVRAT_NO_BROWSER")) {
        klog("DesktopPlatformHelper::viewURL would open %s", target.c_str());
        notify("The browser is switched off (KOVRAT_NO_BROWSER)");
        return;
    }
    openInBrowser(target);
}

void DesktopPlatformHelper::openRatePage(const std::string&) {
    viewURL(KOVRAT_HOMEPAGE);
}

std::string DesktopPlatformHelper::shareText(int best) {
    const std::string words = "Line up five balls of a colour on a 9 x 9 board: ";
    if (best <= 0) return "Kovrat. " + words + KOVRAT_HOMEPAGE;
    return "My best in Kovrat is " + std::to_string(best) + " points. " + words +
           KOVRAT_HOMEPAGE;
}

void DesktopPlatformHelper::shareGame(const std::string&, const std::string&, int best) {
    copyToClipboard(shareText(best));
}

void DesktopPlatformHelper::shareLinkOnWallFb(std::string title, std::string link) {
    copyToClipboard(title + " " + link);
}

void DesktopPlatformHelper::copyToClipboard(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        klogWarning(
            "DesktopPlatformHelper::shareLinkOnWallFb: no clipboard without a window system; "
            "nothing shared");
        notify("The link could not be copied: no clipboard");
        return;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        klogWarning("DesktopPlatformHelper::shareLinkOnWallFb: the clipboard refused the link: %s",
             SDL_GetError());
        notify("The link could not be copied: no clipboard");
        return;
    }
    klog("DesktopPlatformHelper::shareLinkOnWallFb: copied to the clipboard: %s", text.c_str());
    notify("Link copied to the clipboard");
}

void DesktopPlatformHelper::postPhotoFacebook(std::string path) {
    klog("DesktopPlatformHelper::postPhotoFacebook=%s", path.c_str());
    // The picture is already in the data folder: on a desktop, that is the share.
    if (path.empty()) {
        notify("The picture could not be saved");
        return;
    }
    // By its name: the whole path is long enough to be drawn too small to read (the log has it).
    const size_t slash = path.rfind('/');
    notify("Picture saved as " + (slash == std::string::npos ? path : path.substr(slash + 1)) +
           " in the data folder");
}

// These requests do nothing on a desktop and return at once, with no log line to show that they
// were dropped.
void DesktopPlatformHelper::vibration() {}
void DesktopPlatformHelper::supportByViber(std::string) {}
void DesktopPlatformHelper::supportByCall(std::string) {}
void DesktopPlatformHelper::loginFB() {}
void DesktopPlatformHelper::logoutFB() {}
void DesktopPlatformHelper::inviteFriends(std::string, std::string) {}
void DesktopPlatformHelper::postOnWall(std::string, std::string, std::string, std::string,
                                       std::string, std::string) {}
void DesktopPlatformHelper::inviteMessenger() {}
void DesktopPlatformHelper::fetchScores() {}
void DesktopPlatformHelper::updateScore(int) {}
