// A push button made from one picture. While pressed the picture grows a little and darkens;
// while the pointer is over it, it grows a little less.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace kovrat {

class Sprite;

class Button : public Widget {
public:
    using ClickCallback = std::function<void(Ref* sender)>;

    // pressed and disabled pictures are optional; an empty name means "use the normal one".
    static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "");
    bool initWithImages(const std::string& normal, const std::string& pressed,
                        const std::string& disabled);

    void addClickEventListener(ClickCallback callback) { click_ = std::move(callback); }
    void setPressedActionEnabled(bool enabled) { pressedAction_ = enabled; }
    void setEnabled(bool enabled) override;
    Sprite* getRendererNormal() const { return normal_; }

protected:
    Button() = default;
    void onPressStateChanged(bool pressed) override;
    void onHoverChanged(bool hovered) override;
    void releaseUpEvent() override;

    Sprite* normal_ = nullptr;
    Sprite* pressedSprite_ = nullptr;
    Sprite* disabledSprite_ = nullptr;
    bool pressedAction_ = true;
    ClickCallback click_;
};

}  // namespace kovrat
