// Actions change a node over time. The bases: an action, an instant action (runs once when
// reached) and an interval action (runs over a duration, driven by update(t) with t in 0..1).
#pragma once

#include "engine/base/Ref.h"

namespace kovrat {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh, not yet started copy.
    virtual Action* clone() const = 0;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const { return done_; }
    // Advances by dt seconds and returns the part of dt that was left over when the action
    // finished during this step (0 while it is still running). Sequences pass the leftover on, so
    // a chain of actions ends exactly at the sum of its durations.
    virtual double step(double dt) = 0;
    virtual double getDuration() const { return 0.0; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Used by the action manager when the target goes away.
    void detach() { target_ = nullptr; }

protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: the action manager keeps the target alive
    bool done_ = false;
    int tag_ = kInvalidTag;
};

class ActionInstant : public Action {
public:
    double step(double dt) override;

protected:
    virtual void execute() = 0;
};

class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(double duration) : duration_(duration > 0 ? duration : 0) {}
    // t runs from 0 to 1 over the duration.
    virtual void update(float t) = 0;

    double duration_;
    double elapsed_ = 0.0;
};

}  // namespace kovrat
