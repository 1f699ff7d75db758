// The concrete actions.
#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Node.h"

namespace kovrat {

namespace {
// Gives the creating reference to the autorelease pool, so whoever wants to keep the object must
// retain it.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Drops null entries, so the loops over actions_ need no null checks. The owner releases each
// entry in its destructor.
std::vector<Action*> retainedCopies(const std::vector<Action*>& actions) {
    std::vector<Action*> out;
    for (Action* a : actions) {
        if (!a) continue;
        a->retain();
        out.push_back(a);
    }
    return out;
}

// The copies are only autoreleased. The constructor they are passed to retains them.
std::vector<Action*> clones(const std::vector<Action*>& actions) {
    std::vector<Action*> out;
    for (Action* a : actions) out.push_back(a->clone());
    return out;
}

double totalDuration(const std::vector<Action*>& actions) {
    double d = 0;
    for (Action* a : actions) d += a->getDuration();
    return d;
}

double longestDuration(const std::vector<Action*>& actions) {
    double d = 0;
    for (Action* a : actions) d = std::max(d, a->getDuration());
    return d;
}
}  // namespace

// DelayTime

DelayTime* DelayTime::create(double duration) {
    return autoreleased(new DelayTime(duration));
}
DelayTime* DelayTime::clone() const {
    return DelayTime::create(duration_);
}

// CallFunc

CallFunc* CallFunc::create(std::function<void()> function) {
    return autoreleased(new CallFunc(std::move(function)));
}
CallFunc* CallFunc::clone() const {
    return CallFunc::create(function_);
}
void CallFunc::execute() {
    // Calling an empty std::function would throw, so an action without a function does nothing.
    if (function_) function_();
}

// RemoveSelf

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create();
}
void RemoveSelf::execute() {
    // The removal may stop this very action and clear target_. The node outlives the call because
    // the action manager holds a reference during its update.
    if (target_) target_->removeFromParentAndCleanup(true);
}

// Sequence

Sequence::Sequence(const std::vector<Action*>& actions)
    : ActionInterval(0), actions_(retainedCopies(actions)) {
    // The base is built before actions_, so the duration can only be set here: parts of 0.5 and
    // 0.2 seconds give 0.7.
    duration_ = totalDuration(actions_);
}

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    return autoreleased(new Sequence(actions));
}

Sequence::~Sequence() {
    for (Action* a : actions_) a->release();
}

// The parts are cloned too, because each holds its own target and progress, which two sequences
// cannot share.
Sequence* Sequence::clone() const {
    return Sequence::create(clones(actions_));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    // Only the first part starts now. Later ones start when their turn comes, so a MoveTo reads
    // the position the part before it left.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

void Sequence::stop() {
    // Only the current part is started and unfinished. After the end current_ equals the size, and
    // there is nothing to stop.
    if (current_ < actions_.size()) actions_[current_]->stop();
    ActionInterval::stop();
}

// Passes the time one part leaves over to the next. With delays of 0.1 and 0.2 seconds and a step
// of 0.15, the first leaves 0.05, the second uses it up, and the result is 0. Instant parts hand
// on all their time, so several can run within one step.
double Sequence::step(double dt) {
    if (done_) return dt;
    Node* target = target_;
    double remaining = dt;
    elapsed_ += dt;
    // Retain ourselves: a child (a call-back, a remove-self) may stop us or free our target.
    retain();
    while (current_ < actions_.size()) {
        Action* child = actions_[current_];
        remaining = child->step(remaining);
        // Stopped from inside the child, or the child runs on.
        if (target_ != target || !child->isDone()) {
            release();
            return 0.0;
        }
        ++current_;
        // The loop steps the new part at once even when no time remains, so a call-back after a
        // delay runs in the frame in which the delay ends.
        if (current_ < actions_.size()) actions_[current_]->startWithTarget(target);
    }
    done_ = true;
    release();
    return remaining;
}

// Spawn

Spawn::Spawn(const std::vector<Action*>& actions)
    : ActionInterval(0), actions_(retainedCopies(actions)) {
    // The parts run side by side, so the longest sets the duration: 0.1 and 0.3 seconds give 0.3.
    duration_ = longestDuration(actions_);
}

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Spawn* Spawn::create(const std::vector<Action*>& actions) {
    return autoreleased(new Spawn(actions));
}

Spawn::~Spawn() {
    for (Action* a : actions_) a->release();
}

Spawn* Spawn::clone() const {
    return Spawn::create(clones(actions_));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All parts start before any is stepped, so each reads the node as it was before the others
    // changed it.
    for (Action* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (Action* a : actions_) a->stop();
    ActionInterval::stop();
}

// Every unfinished part gets the whole dt, and what a part returns is ignored. The time left over
// is worked out from the total instead.
double Spawn::step(double dt) {
    if (done_) return dt;
    Node* target = target_;
    retain();
    // Stays true for an empty list, so a Spawn without parts ends on its first step.
    bool allDone = true;
    for (Action* a : actions_) {
        if (!a->isDone()) {
            a->step(dt);
            // A part may have stopped this action through a call-back. The remaining parts must
            // then not be stepped.
            if (target_ != target) {
                release();
                return 0.0;
            }
        }
        if (!a->isDone()) allDone = false;
    }
    elapsed_ += dt;
    // With a longest part of 0.3 seconds, 0.25 elapsed and a step of 0.1, the total is 0.35 and
    // 0.05 is left over. The cap at dt keeps the result from exceeding the time that came in.
    double leftover = 0.0;
    if (allDone) {
        done_ = true;
        // What is left after the longest part ended.
        leftover = std::min(std::max(0.0, elapsed_ - duration_), dt);
    }
    release();
    return leftover;
}

// RepeatForever

RepeatForever::RepeatForever(Action* action) : inner_(action) {
    inner_->retain();
}

RepeatForever* RepeatForever::create(Action* action) {
    // The constructor, clone and step use inner_ without a check, so null is turned away here and
    // the caller gets null back.
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

RepeatForever::~RepeatForever() {
    inner_->release();
}

RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// Carries the time left from one round into the next, so rounds do not drift: a 0.3 second action
// stepped by 0.35 restarts and runs 0.05 of its new round. done_ is not set and the result is 0,
// so a Sequence does not get past this action.
double RepeatForever::step(double dt) {
    Node* target = target_;
    double remaining = inner_->step(dt);
    // An action of no duration would loop without end within one frame: run it once per frame.
    int guard = 0;
    // The target is compared first because the inner action may have stopped this one. The cap
    // limits a step to 1000 restarts when the inner action is very short, and time beyond that is
    // dropped.
    while (target_ == target && inner_->isDone() && guard++ < 1000) {
        inner_->startWithTarget(target);
        // Leaves after the restart, so the inner action is ready for the next frame.
        if (inner_->getDuration() <= 0.0 || remaining <= 0.0) break;
        remaining = inner_->step(remaining);
    }
    return 0.0;
}

// ScaleTo

ScaleTo* ScaleTo::create(double duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(double duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}
ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not at creation, so a repeated or cloned action sets out from the
    // scale the node has by then.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    // The last step sets the end values themselves, free of rounding from the sum below. From 1 to
    // 2, t = 0.25 gives 1.25.
    if (t >= 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

// MoveTo

MoveTo* MoveTo::create(double duration, const Point2& position) {
    return autoreleased(new MoveTo(duration, position));
}
MoveTo* MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The end is a fixed position, so a repeated MoveTo finds the node already there and no longer
    // moves it.
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setPosition(end_);
        return;
    }
    // Sets the whole position from start and end, so any other change to it during the move is
    // overwritten at the next step.
    target_->setPosition(start_ + (end_ - start_) * t);
}

// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(double duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
FadeTo* FadeTo::clone() const {
    return FadeTo::create(duration_, end_);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    // Floats allow a falling fade: from 255 to 0, t = 0.25 gives 191.25, which rounds to 191.
    // Capping t at 1 keeps the value between start and end, so it fits the 8 bits of the cast.
    float v = static_cast<float>(start_) + (static_cast<float>(end_) - start_) * std::min(t, 1.0f);
    target_->setOpacity(static_cast<uint8_t>(std::lround(v)));
}

FadeIn* FadeIn::create(double duration) {
    return autoreleased(new FadeIn(duration));
}
FadeIn* FadeIn::clone() const {
    return FadeIn::create(duration_);
}
FadeOut* FadeOut::create(double duration) {
    return autoreleased(new FadeOut(duration));
}
// Passes on only the duration. The start opacity is read afresh when the copy starts.
FadeOut* FadeOut::clone() const {
    return FadeOut::create(duration_);
}

}  // namespace kovrat
