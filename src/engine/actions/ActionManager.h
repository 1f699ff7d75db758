// Steps every running action once per frame. A node with actions is kept alive until they end or
// are stopped, so an action may safely remove its own target.
#pragma once

#include <cstddef>
#include <vector>

namespace kovrat {

class Action;
class Node;

class ActionManager {
public:
    static ActionManager* getInstance();

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAll();

    // Actions of targets that are not running (not in the running scene) wait.
    void update(double dt);

    size_t runningActionCount() const;
    bool hasActiveActions() const;

private:
    void dropTargetIfIdle(Node* target);
    std::vector<Node*> targets_;  // retained while they have actions
};

}  // namespace kovrat
