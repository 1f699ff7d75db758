// Timers are kept in the order they were scheduled; removal during an update only marks them.
#include "engine/runtime/Scheduler.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace kovrat {

// Repeated adding of frame times falls just short of round values: ten steps of 0.1 sum to
// 0.9999999999999999, and without this slack a 1 second timer would fire one frame late.
static constexpr double kTimeEpsilon = 1e-9;

Scheduler* Scheduler::getInstance() {
    static Scheduler scheduler;
    return &scheduler;
}

void Scheduler::schedule(std::function<void(float)> callback, Node* target, float interval,
                         const std::string& key) {
    // A null target or an empty callback changes nothing, so a timer already held under this key
    // stays.
    if (!target || !callback) return;
    unschedule(key, target);
    timers_.push_back(
        Timer{target, key, std::move(callback), std::max(0.0, double(interval)), 0.0, false});
}

void Scheduler::sweep() {
    // Erasing shifts the elements that update() walks by index, so the marks wait until the
    // outermost update has ended.
    if (updating_ != 0) return;
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
        timers_.end());
}

void Scheduler::unschedule(const std::string& key, const Node* target) {
    for (Timer& t : timers_) {
        if (!t.removed && t.target == target && t.key == key) t.removed = true;
    }
    sweep();
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    for (Timer& t : timers_) {
        if (t.target == target) t.removed = true;
    }
    sweep();
}

void Scheduler::unscheduleAll() {
    for (Timer& t : timers_) t.removed = true;
    if (updating_ == 0) timers_.clear();
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    for (const Timer& t : timers_) {
        if (!t.removed && t.target == target && t.key == key) return true;
    }
    return false;
}

void Scheduler::update(double dt) {
    std::vector<std::function<void()>> handed;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapped out so the functions run without the lock: one may queue another without
        // deadlock, and that one waits for the next update.
        handed.swap(queue_);
    }
    for (auto& f : handed) f();

    ++updating_;
    // Timers added during this update wait for the next frame.
    size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        // The mark is tested before the target is touched, as a removed timer's node may be gone.
        if (timers_[i].removed || !timers_[i].target->isRunning()) continue;
        Timer& t = timers_[i];
        t.elapsed += dt;
        if (t.interval <= 0.0) {
            auto callback = t.callback;
            callback(static_cast<float>(dt));
        } else if (t.elapsed + kTimeEpsilon >= t.interval) {
            float passed = static_cast<float>(t.elapsed);
            // Overshoot is not carried over: with interval 0.5 and frames of 0.2 the timer fires
            // at 0.6, passes 0.6 on and starts again from 0.
            t.elapsed = 0.0;
            auto callback = t.callback;  // the callback may unschedule itself
            // The callback may schedule timers and so reallocate the vector, which leaves `t`
            // dangling; nothing may use it after this call.
            callback(passed);
        }
    }
    --updating_;
    sweep();
}

double Scheduler::timeUntilNextTimer() const {
    double best = -1.0;
    for (const Timer& t : timers_) {
        if (t.removed || !t.target->isRunning()) continue;
        // Clamped because a negative wait would read as "no timer" in the result.
        double wait = t.interval <= 0.0 ? 0.0 : std::max(0.0, t.interval - t.elapsed);
        if (best < 0.0 || wait < best) best = wait;
    }
    return best;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(function));
}

}  // namespace kovrat
