// Finding the game's widgets on screen the way a player would: by the picture they show.
#pragma once

#include <string>

namespace kovrat {
class Button;
class CheckBox;
class Node;
}  // namespace kovrat

namespace ktest {

// The first visible button (in drawing order) under root whose picture is the given file.
kovrat::Button* findButton(kovrat::Node* root, const std::string& picture);
kovrat::CheckBox* findCheckBox(kovrat::Node* root);
// Nodes under root showing the picture (sprites, buttons' pictures).
int countPictures(kovrat::Node* root, const std::string& picture);

}  // namespace ktest
