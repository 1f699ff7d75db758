// A Unix socket in the data folder, answered by a thread of its own. Only a peer of the same user
// is asked or answered, and only a socket of that user is connected to or replaced: the folder
// may hold anything a player (or someone else) put there.
#include "app/RunningCopy.h"

#include <utility>

#include "engine/base/Log.h"

#if defined(__linux__) && !defined(KOVRAT_NO_THREADS)

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace kovrat {

namespace {
const char kRaise[] = "raise";
const char kRaised[] = "raised";
// How long either side waits on the other before giving up.
constexpr int kTimeoutMs = 2000;

bool addressOf(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

bool peerIsSameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// Whether the path is a socket of this user itself, not a link to one, nor another file.
bool isOwnSocket(const std::string& path, struct stat* out = nullptr) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) {
        return false;
    }
    if (out) *out = st;
    return true;
}

void setTimeouts(int fd) {
    timeval tv{kTimeoutMs / 1000, (kTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool sendLine(int fd, const char* word) {
    const std::string line = std::string(word) + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// One line of at most a few words; what does not end in a newline in time reads as nothing.
std::string receiveLine(int fd) {
    std::string line;
    char c = 0;
    while (line.size() < 32) {
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};
}  // namespace

struct RunningCopy::Listener {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    Fd socket;
    Fd stopRead, stopWrite;
    std::function<void()> onRaise;
    std::thread thread;

    void run() {
        pollfd fds[2] = {{socket.get(), POLLIN, 0}, {stopRead.get(), POLLIN, 0}};
        for (;;) {
            fds[0].revents = fds[1].revents = 0;
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                klogWarning("RunningCopy: cannot wait on %s: %s", path.c_str(),
                            std::strerror(errno));
                return;
            }
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            Fd peer(accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (peer.get() < 0) continue;
            setTimeouts(peer.get());
            if (!peerIsSameUser(peer.get())) {
                klogWarning("RunningCopy: a program of another user knocked on %s; not answered",
                            path.c_str());
                continue;
            }
            if (receiveLine(peer.get()) != kRaise) continue;
            sendLine(peer.get(), kRaised);
            klog("RunningCopy: another start on this data folder; this window comes to the front");
            if (onRaise) onRaise();
        }
    }
};

bool RunningCopy::askToRaise(const std::string& folder) {
    const std::string path = folder + kFileName;
    sockaddr_un address;
    if (!addressOf(path, address)) return false;
    // Never through a link someone put in the folder, nor to another user's socket.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!isOwnSocket(path)) {
        klogWarning("RunningCopy: %s is not a socket of this user; not asked", path.c_str());
        return false;
    }
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return false;
    setTimeouts(fd.get());
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;  // left by a run that ended without taking it away
    }
    if (!peerIsSameUser(fd.get())) {
        klogWarning("RunningCopy: %s is answered by another user; not asked", path.c_str());
        return false;
    }
    return sendLine(fd.get(), kRaise) && receiveLine(fd.get()) == kRaised;
}

std::unique_ptr<RunningCopy> RunningCopy::listen(const std::string& folder,
                                                 std::function<void()> onRaise) {
    auto l = std::make_unique<Listener>();
    l->path = folder + kFileName;
    l->onRaise = std::move(onRaise);
    sockaddr_un address;
    if (!addressOf(l->path, address)) {
        klogWarning(
            "RunningCopy: the path %s is too long for a socket; a second start will open "
            "another copy",
            l->path.c_str());
        return nullptr;
    }
    l->socket.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (l->socket.get() < 0) {
        klogWarning("RunningCopy: no socket: %s", std::strerror(errno));
        return nullptr;
    }
    const auto bindIt = [&] {
        return bind(l->socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
               0;
    };
    bool bound = bindIt();
    if (!bound && errno == EADDRINUSE) {
        if (!isOwnSocket(l->path)) {
            klogWarning(
                "RunningCopy: %s is not the game's socket; it is left alone, and a second "
                "start will open another copy",
                l->path.c_str());
            return nullptr;
        }
        Fd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (probe.get() >= 0 && connect(probe.get(), reinterpret_cast<const sockaddr*>(&address),
                                        sizeof address) == 0) {
            klogWarning("RunningCopy: another copy answers on %s already", l->path.c_str());
            return nullptr;
        }
        // Nobody answers on it: a run that crashed left it.
        unlink(l->path.c_str());
        bound = bindIt();
    }
    if (!bound) {
        klogWarning("RunningCopy: cannot make %s: %s", l->path.c_str(), std::strerror(errno));
        return nullptr;
    }
    // Only this user may connect; the peer is checked all the same.
    chmod(l->path.c_str(), 0600);
    struct stat st {};
    if (isOwnSocket(l->path, &st)) {
        l->device = st.st_dev;
        l->inode = st.st_ino;
    }
    int stop[2];
    if (::listen(l->socket.get(), 4) != 0 || pipe2(stop, O_CLOEXEC) != 0) {
        klogWarning("RunningCopy: cannot listen on %s: %s", l->path.c_str(), std::strerror(errno));
        unlink(l->path.c_str());
        return nullptr;
    }
    l->stopRead.reset(stop[0]);
    l->stopWrite.reset(stop[1]);
    Listener* raw = l.get();
    l->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<RunningCopy>(new RunningCopy(std::move(l)));
}

RunningCopy::RunningCopy(std::unique_ptr<Listener> listener) : listener_(std::move(listener)) {}

RunningCopy::~RunningCopy() {
    Listener& l = *listener_;
    const char stop = 0;
    while (write(l.stopWrite.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    if (l.thread.joinable()) l.thread.join();
    l.socket.reset();
    // Taken away only while it is still the one made here.
    struct stat st {};
    if (isOwnSocket(l.path, &st) && st.st_dev == l.device && st.st_ino == l.inode) {
        unlink(l.path.c_str());
    }
}

}  // namespace kovrat

#else

namespace kovrat {

// Elsewhere (and in a build without threads, such as the browser's, where a second copy is
// another page) every start opens its own window.
struct RunningCopy::Listener {};

bool RunningCopy::askToRaise(const std::string&) {
    return false;
}

std::unique_ptr<RunningCopy> RunningCopy::listen(const std::string&, std::function<void()>) {
    return nullptr;
}

RunningCopy::RunningCopy(std::unique_ptr<Listener> listener) : listener_(std::move(listener)) {}

RunningCopy::~RunningCopy() = default;

}  // namespace kovrat

#endif
