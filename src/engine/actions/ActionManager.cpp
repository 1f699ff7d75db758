// Actions live in their target's list; the manager keeps the targets in the order they got their
// first action, so actions run in a stable order.
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace kovrat {

ActionManager* ActionManager::getInstance() {
    static ActionManager manager;
    return &manager;
}

// Holds one reference to the target for as long as it is listed, and one to each action in its
// list.
void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    if (target->actions_.empty()) {
        // A target can be listed while its action list is empty, as when
        // removeAllActionsFromTarget has swapped the list out. The search prevents a second entry
        // and a second retain.
        if (std::find(targets_.begin(), targets_.end(), target) == targets_.end()) {
            target->retain();
            targets_.push_back(target);
        }
    }
    action->retain();
    target->actions_.push_back(action);
    action->startWithTarget(target);
    Node::markSceneChanged();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getTarget();
    if (!target) return;
    auto& list = target->actions_;
    auto it = std::find(list.begin(), list.end(), action);
    // An action inside a Sequence or Spawn has a target but is not in the node's list, so it
    // cannot be removed on its own.
    if (it == list.end()) return;
    list.erase(it);
    action->stop();
    action->release();
    // Comes last because it may destroy the node, and the list with it.
    dropTargetIfIdle(target);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    for (Action* a : target->actions_) {
        if (a->getTag() == tag) {
            removeAction(a);
            // Only the first match goes. Leaving at once is required, as the removal has changed
            // the list being walked.
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target || target->actions_.empty()) return;
    // Stopping and releasing work on a private list. An action added meanwhile lands in the node's
    // own list and keeps the node listed.
    std::vector<Action*> old;
    old.swap(target->actions_);
    for (Action* a : old) {
        a->stop();
        a->release();
    }
    dropTargetIfIdle(target);
}

void ActionManager::removeAll() {
    // Each removal erases from targets_, so the loop needs a retained copy.
    std::vector<Node*> targets = targets_;
    for (Node* t : targets) t->retain();
    for (Node* t : targets) {
        removeAllActionsFromTarget(t);
        t->release();
    }
}

void ActionManager::dropTargetIfIdle(Node* target) {
    if (!target->actions_.empty()) return;
    auto it = std::find(targets_.begin(), targets_.end(), target);
    if (it == targets_.end()) return;
    targets_.erase(it);
    target->release();  // may destroy the target
}

void ActionManager::update(double dt) {
    // Work on a snapshot: callbacks may add, stop or destroy anything.
    std::vector<Node*> targets = targets_;
    for (Node* t : targets) t->retain();
    for (Node* target : targets) {
        if (target->isRunning() && !target->actions_.empty()) {
            // An action added during this loop is not in the copy and gets its first step in the
            // next update.
            std::vector<Action*> actions = target->actions_;
            for (Action* a : actions) a->retain();
            for (Action* a : actions) {
                // An earlier callback may have stopped this action, which clears its target. The
                // same test is repeated after the step, since the action may have stopped itself.
                if (a->getTarget() == target && !a->isDone()) a->step(dt);
                if (a->getTarget() == target && a->isDone()) removeAction(a);
                a->release();
            }
        }
        target->release();
    }
}

size_t ActionManager::runningActionCount() const {
    size_t n = 0;
    for (Node* t : targets_) n += t->actions_.size();
    return n;
}

// Leaves out waiting targets, which runningActionCount does count.
bool ActionManager::hasActiveActions() const {
    for (Node* t : targets_) {
        if (t->isRunning() && !t->actions_.empty()) return true;
    }
    return false;
}

}  // namespace kovrat
