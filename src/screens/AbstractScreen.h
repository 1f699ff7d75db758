// The common base of the menu and play screens: remembers which screen entered last.
#pragma once

#include "engine/scene/Layer.h"

class AbstractScreen : public kovrat::Layer {
public:
    ~AbstractScreen() override;
    void onEnter() override;

    // The screen whose onEnter ran last; not owned.
    static AbstractScreen* gCI() { return curInstance; }
    static AbstractScreen* curInstance;

protected:
    AbstractScreen() = default;
};
