// The node tree: every visible thing of a screen is a Node. Children are kept in draw order (by
// z-order, then by insertion) and retained by their parent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Extent2.h"
#include "engine/base/PixelRect.h"
#include "engine/base/Point2.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"

namespace kovrat {

class Action;
class Renderer;
struct Touch;

// What collectDamage finds: the pixels to draw again, and the places of the pictures that would
// come out different if a clip cut through them (stretched or turned ones), which a redrawn
// rectangle must then hold whole.
struct DamageList {
    std::vector<PixelRect> damage;
    std::vector<PixelRect> uncut;
    void clear() {
        damage.clear();
        uncut.clear();
    }
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    // Second phase of construction; false makes create() fail.
    virtual bool init();

    // Tree.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // cleanup stops the child's actions and timers (and its children's).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Geometry, in the parent's coordinates (design units, y up).
    virtual void setPosition(const Point2& position);
    void setPosition(float x, float y) { setPosition(Point2(x, y)); }
    const Point2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // The anchor is a fraction of the content size: the point that sits at the position and
    // around which the node scales.
    virtual void setAnchorPoint(const Point2& anchor);
    const Point2& getAnchorPoint() const { return anchor_; }
    // When ignored, the node's bottom-left corner sits at the position and it scales around it.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setContentSize(const Extent2& size);
    const Extent2& getContentSize() const { return contentSize_; }
    // The content rectangle after scale and anchor, in the parent's coordinates.
    Rect getBoundingBox() const;

    // Opacity and colour cascade: a node is drawn with its own opacity times its parents'.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool isVisibleInTree() const;

    // Transforms.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Point2 convertToNodeSpace(const Point2& worldPoint) const;
    Point2 convertToWorldSpace(const Point2& nodePoint) const;
    Point2 convertTouchToNodeSpace(const Touch* touch) const;

    // Life in the running scene.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers of this node and its children.
    virtual void cleanup();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const { return actions_.size(); }

    // Timers: called through the director's scheduler while the node is running. An interval of 0
    // means every frame.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // Drawing.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform,
                       uint8_t parentOpacity);
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity);

    // Retained drawing. What the node covers when it draws, in its own space; false when it
    // draws nothing. By default the content rectangle: a kind that draws outside it, or draws
    // nothing, says so.
    virtual bool contentBounds(Rect& out) const;
    // Compares how the node and its subtree would be drawn now with how they were last drawn,
    // and appends the pixels to draw again: the old and the new place of every change. Records
    // the new state, which the culled visit of the same frame relies on.
    void collectDamage(const AffineTransform& parentTransform, uint8_t parentOpacity, bool shown,
                       const PixelMapping& mapping, DamageList& out);
    // Whether what draw() puts on the screen under this transform is the same however a clip
    // rectangle cuts it (true of upright whole-pixel pictures and of fills, not of pictures
    // stretched by the renderer). By default not.
    virtual bool clipsExactly(const AffineTransform& world) const;
    // Where nodes were drawn that left the tree since the last call.
    static void takeUncovered(std::vector<PixelRect>& out);
    // Whether the last collectDamage found the node drawn, and where.
    bool isDrawn() const { return drawn_.on; }
    const PixelRect& getDrawnRect() const { return drawn_.rect; }

    // Set by every change that alters what is drawn; the director draws a frame only then.
    static void markSceneChanged() { s_sceneChanged = true; }
    static bool consumeSceneChanged() {
        bool changed = s_sceneChanged;
        s_sceneChanged = false;
        return changed;
    }

protected:
    Node();
    // The end of a create(): a node whose initialisation succeeded waits in the autorelease
    // pool; one whose initialisation failed is deleted, and null comes back.
    template <typename T>
    static T* finishCreate(T* node, bool initialised) {
        if (!initialised) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    void sortChildren();
    // Something about this node's own picture changed (what, where or how it is drawn).
    void markDirty() {
        ++changeStamp_;
        s_sceneChanged = true;
    }
    // Colour times the displayed opacity, for subclasses that draw.
    Color4B displayedColor(uint8_t opacity) const {
        return Color4B(color_.r, color_.g, color_.b, opacity);
    }

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    int localZOrder_ = 0;
    unsigned long orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;

    Point2 position_;
    Point2 anchor_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Extent2 contentSize_;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool running_ = false;

private:
    friend class ActionManager;
    friend class Scheduler;

    // The node left the tree: what it and its subtree covered must be drawn again.
    void forgetDrawn();

    std::vector<Action*> actions_;
    static bool s_sceneChanged;

    // How the node was drawn last time (valid while `on`).
    struct Drawn {
        AffineTransform world;
        PixelRect rect;
        uint32_t stamp = 0;
        uint8_t opacity = 0;
        bool on = false;
    };
    Drawn drawn_;
    uint32_t changeStamp_ = 1;
};

}  // namespace kovrat
