// A menu and its items: an item shows a normal or a selected image and calls back when tapped.
// The menu swallows every touch that lands on one of its items.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Layer.h"

namespace kovrat {

class EventListenerTouchOneByOne;

class MenuItemSprite : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItemSprite* create(Node* normalImage, Node* selectedImage,
                                  Node* disabledImage = nullptr, Callback callback = nullptr);
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void selected();
    void unselected();
    void activate();
    bool isSelected() const { return selected_; }

private:
    MenuItemSprite();
    void showImage();

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Layer {
public:
    static Menu* createWithItem(MenuItemSprite* item);
    static Menu* createWithItems(const std::vector<MenuItemSprite*>& items);
    ~Menu() override;
    bool initWithItems(const std::vector<MenuItemSprite*>& items);

    void onEnter() override;
    void onExit() override;

private:
    Menu() = default;
    MenuItemSprite* itemAt(const Point2& worldPoint) const;

    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItemSprite* tracked_ = nullptr;
};

}  // namespace kovrat
