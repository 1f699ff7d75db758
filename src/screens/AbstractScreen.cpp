// Base part of every screen.
#include "screens/AbstractScreen.h"

AbstractScreen* AbstractScreen::curInstance = nullptr;

AbstractScreen::~AbstractScreen() {
    // A screen that is gone must not stay reachable as the current one.
    if (curInstance == this) curInstance = nullptr;
}

void AbstractScreen::onEnter() {
    kovrat::Layer::onEnter();
    curInstance = this;
}
