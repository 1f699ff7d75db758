// A check box: a background picture with a check mark drawn over it while selected. A tap
// toggles it and tells the listener.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace kovrat {

class Sprite;

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static CheckBox* create(const std::string& backgroundImage, const std::string& checkImage);
    bool initWithImages(const std::string& background, const std::string& check);

    void addEventListener(Callback callback) { callback_ = std::move(callback); }
    // Changes the state without telling the listener.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    CheckBox() = default;
    void onPressStateChanged(bool pressed) override;
    void onHoverChanged(bool hovered) override;
    void releaseUpEvent() override;

    Sprite* background_ = nullptr;
    Sprite* check_ = nullptr;
    bool selected_ = false;
    Callback callback_;
};

}  // namespace kovrat
