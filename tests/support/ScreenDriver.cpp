// Tree searches for widgets by picture.
#include "support/ScreenDriver.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"

using namespace kovrat;

namespace ktest {

// A hidden node cuts off its whole subtree, so a visible button under a hidden parent is not
// found.
Button* findButton(Node* root, const std::string& picture) {
    if (!root || !root->isVisible()) return nullptr;
    if (auto* b = dynamic_cast<Button*>(root)) {
        // A button without a normal renderer, or with another picture, is passed over, but its
        // children are still searched.
        if (b->getRendererNormal() && b->getRendererNormal()->getFileName() == picture) return b;
    }
    for (Node* child : root->getChildren()) {
        if (Button* found = findButton(child, picture)) return found;
    }
    return nullptr;
}

CheckBox* findCheckBox(Node* root) {
    if (!root || !root->isVisible()) return nullptr;
    if (auto* c = dynamic_cast<CheckBox*>(root)) return c;
    for (Node* child : root->getChildren()) {
        if (CheckBox* found = findCheckBox(child)) return found;
    }
    return nullptr;
}

// Hidden nodes count too, unlike in the two searches above, and a match does not stop the descent.
int countPictures(Node* root, const std::string& picture) {
    if (!root) return 0;
    int n = 0;
    if (auto* s = dynamic_cast<Sprite*>(root)) n += s->getFileName() == picture;
    for (Node* child : root->getChildren()) n += countPictures(child, picture);
    return n;
}

}  // namespace ktest
