// A layer over a whole screen that holds the input while it is shown: it swallows every touch,
// the back key (and Escape) closes it, and the keys the game knows stay with it instead of
// reaching the screen below. It shows a dimmed backdrop and a panel in the look of the pause
// panel; the kinds of modal fill the panel.
#pragma once

#include <functional>

#include "engine/scene/Layer.h"

namespace kovrat {
class EventListener;
class Label;
struct KeyEvent;
}  // namespace kovrat
class FocusRing;

class ModalLayer : public kovrat::Layer {
public:
    // Over the screens' panels (1000).
    static constexpr int kZ = 2000;
    static constexpr const char* kTextFont = "fonts/font_text.fnt";

    ~ModalLayer() override;
    // Takes it off the screen and tells onClosed (once).
    void close();
    // Called after the layer has left its screen.
    std::function<void()> onClosed;

    kovrat::Layer* getPanel() const { return panel_; }
    FocusRing* getFocusRing() const { return focus_; }

protected:
    ModalLayer() = default;
    // Builds the backdrop and an empty panel of that size in panel units, centred as the pause
    // panel is.
    bool initWithPanel(float panelWidth, float panelHeight);
    // A key the focus ring did not take; the default closes on Escape and keeps the keys the
    // game knows. True when taken.
    virtual bool onKey(const kovrat::KeyEvent& key);
    // A touch that no button of the panel took ended; the default does nothing.
    virtual void onTouchOutsideButtons() {}
    // A line of the text font in the panel.
    kovrat::Label* addText(const std::string& text, float x, float y, const kovrat::Point2& anchor,
                           float scale = 1.0f);

    kovrat::Layer* panel_ = nullptr;  // child
    FocusRing* focus_ = nullptr;      // child of the panel, over its buttons

private:
    kovrat::EventListener* touchListener_ = nullptr;  // retained
    kovrat::EventListener* keyListener_ = nullptr;    // retained
    kovrat::EventListener* backListener_ = nullptr;   // retained
    bool closed_ = false;
};
