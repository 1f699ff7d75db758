// Timers of nodes: a callback every interval (at most once per frame) while its node runs, and
// functions handed over from other threads to run on the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kovrat {

class Node;

class Scheduler {
public:
    static Scheduler* getInstance();

    // Replaces a timer of the same key on the same target.
    void schedule(std::function<void(float)> callback, Node* target, float interval,
                  const std::string& key);
    void unschedule(const std::string& key, const Node* target);
    void unscheduleAllForTarget(const Node* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Node* target) const;

    // Runs due timers. A timer fires when at least its interval has passed since it last fired
    // (or was scheduled), counting only frames in which its node was running.
    void update(double dt);

    // Seconds until the next timer of a running node is due; a negative value when none waits.
    // Timers of interval 0 (every frame) count as due now.
    double timeUntilNextTimer() const;

    // Safe from any thread; the function runs on the main thread at the next frame.
    void performFunctionInMainThread(std::function<void()> function);

private:
    struct Timer {
        Node* target;
        std::string key;
        std::function<void(float)> callback;
        double interval;
        double elapsed;
        bool removed;
    };
    // Drops the timers marked removed, unless an update is under way.
    void sweep();

    std::vector<Timer> timers_;
    int updating_ = 0;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace kovrat
