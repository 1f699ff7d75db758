// The running copy of the game answers on a socket in its data folder, so that a second start on
// the same folder brings the window a player already has to the front instead of opening another
// copy, which could not save (the first one holds the folder).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kovrat {

class RunningCopy {
public:
    static constexpr const char* kFileName = "kovrat.socket";

    // Asks a copy running on the folder (ending with '/') to bring its window to the front; true
    // when one of the same user answered that it will. False when none runs there (or the socket
    // belongs to another user, which is logged).
    static bool askToRaise(const std::string& folder);

    // Takes the folder's socket and answers on it until the object goes: each request of a copy of
    // the same user calls onRaise, on the listener's own thread. A socket a crashed run left is
    // replaced; anything else in its place (a file, a link) is left alone, and then, as when the
    // socket cannot be made, null comes back with a log line: the game runs without it.
    static std::unique_ptr<RunningCopy> listen(const std::string& folder,
                                               std::function<void()> onRaise);

    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

private:
    struct Listener;
    explicit RunningCopy(std::unique_ptr<Listener> listener);
    std::unique_ptr<Listener> listener_;
};

}  // namespace kovrat
