// The surface the game is drawn on: a window on the desktop, a surface in memory when headless.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace kovrat {

struct ContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class View : public Ref {
public:
    // Opens a view through the director's back end, at the default frame size.
    static View* create(const std::string& title);
    static void setDefaultFrameSize(int widthPx, int heightPx);
    static void setContextAttrs(const ContextAttrs& attrs) { s_attrs = attrs; }
    static const ContextAttrs& getContextAttrs() { return s_attrs; }

    const std::string& getTitle() const { return title_; }
    int getFrameWidth() const;
    int getFrameHeight() const;

private:
    View() = default;
    std::string title_;
    static ContextAttrs s_attrs;
};

}  // namespace kovrat
