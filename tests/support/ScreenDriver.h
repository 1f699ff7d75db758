// Finding the game's widgets on screen the way a player would: by the picture they show.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace kovrat {
class Button;
class CheckBox;
}  // namespace kovrat

namespace ktest {

// The first visible button (in drawing order) under root whose picture is the given file.
kovrat::Button* findButton(kovrat::Node* root, const std::string& picture);
kovrat::CheckBox* findCheckBox(kovrat::Node* root);
// Nodes under root showing the picture (sprites, buttons' pictures).
int countPictures(kovrat::Node* root, const std::string& picture);

// The first node of type T under root (root included), depth first in drawing order.
template <typename T>
T* findUnder(kovrat::Node* root) {
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (kovrat::Node* c : root->getChildren()) {
        if (T* t = findUnder<T>(c)) return t;
    }
    return nullptr;
}

}  // namespace ktest
