// Node tree, transforms, opacity cascade, and the node's share of actions and timers.
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/backend/Renderer.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"

namespace kovrat {

// Keeps the tree of drawable nodes, in which a parent retains its children and passes entering,
// leaving, cleanup and drawing down to them. Setters that alter the picture raise a node's change
// stamp and the shared flag below, which starts true so that a first frame counts as changed.
// collectDamage compares a node's place, opacity and stamp with the record of its last drawing,
// reports old and new rectangles, and renews the record. A culled visit draws by that record, so
// it must come after. Nodes leaving the tree put their rectangles in a shared list that
// takeUncovered empties.
bool Node::s_sceneChanged = true;

namespace {
// Numbers the additions across the whole program. Children of equal z-order sort by it, so one
// that is added again lands in front of its equals.
unsigned long g_arrivalCounter = 0;

// Never destroyed: nodes may leave the tree while statics are torn down at exit.
std::vector<PixelRect>& uncovered() {
    static auto* rects = new std::vector<PixelRect>();
    return *rects;
}

// Calls fn on each of the children as they are now, each kept alive meanwhile: what fn starts
// (an onEnter, an onExit, a cleanup) may add, remove or free children.
template <typename Fn>
void forEachChildKept(const std::vector<Node*>& children, Fn fn) {
    // A child that fn removes midway is still visited later, so callers test its parent or running
    // state where that matters.
    std::vector<Node*> snapshot = children;
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) {
        fn(child);
        child->release();
    }
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    Node* node = new Node();
    return finishCreate(node, node->init());
}

Node::~Node() {
    // Children may outlive us if something else holds them; they must not point back.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The callback made by scheduleUpdate captures a plain this, so timers must not outlive the
    // node.
    Scheduler::getInstance()->unscheduleAllForTarget(this);
    EventDispatcher::getInstance()->removeEventListenersForTarget(this);
    for (Action* a : actions_) {
        a->detach();
        a->release();
    }
    actions_.clear();
    markSceneChanged();
}

bool Node::init() {
    return true;
}

void Node::addChild(Node* child) {
    // The shorter overloads accept null and end in the three-argument one, which ignores it. A
    // subclass overriding that one therefore sees their calls too.
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    // Taken before a move between parents, so the old parent's release cannot free the child.
    child->retain();
    // Moving without cleanup lets the child's actions and timers carry on under the new parent.
    if (child->parent_) child->removeFromParentAndCleanup(false);
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = ++g_arrivalCounter;
    children_.push_back(child);
    // Sorting waits until the order is needed, so adding many children costs one sort.
    childrenDirty_ = true;
    markSceneChanged();
    // Entering comes last, when parent, order and list are in place, because onEnter may use or
    // change them.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // A node that is not a direct child is left alone.
    if (it == children_.end()) return;
    // The child leaves and is cleaned up while still linked, so its onExit can reach its parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // Its last rectangles are noted before it goes, or its picture would stay on a partly redrawn
    // screen.
    child->forgetDrawn();
    children_.erase(it);
    child->parent_ = nullptr;
    markSceneChanged();
    // This may free the child, so nothing may touch it afterwards.
    child->release();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
    std::vector<Node*> old;
    // The list is emptied first, so callbacks that add or remove children cannot disturb the loop.
    // Unlike in removeChild, the children are already gone from the list when their onExit runs.
    old.swap(children_);
    for (Node* child : old) {
        if (child->running_) child->onExit();
        child->cleanup();
        child->forgetDrawn();
        child->parent_ = nullptr;
        child->release();
    }
    markSceneChanged();
}

// Looks at direct children only and returns the first match in the current list order.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // The order is the parent's business, so the parent is flagged to sort again.
    if (parent_) parent_->childrenDirty_ = true;
    markDirty();
}

void Node::sortChildren() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

void Node::setPosition(const Point2& position) {
    if (position == position_) return;
    position_ = position;
    markDirty();
}

void Node::setAnchorPoint(const Point2& anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    markDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    markDirty();
}

void Node::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    if (scaleX == scaleX_) return;
    scaleX_ = scaleX;
    markDirty();
}

void Node::setScaleY(float scaleY) {
    if (scaleY == scaleY_) return;
    scaleY_ = scaleY;
    markDirty();
}

void Node::setContentSize(const Extent2& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    markDirty();
}

Rect Node::getBoundingBox() const {
    Rect local(0, 0, contentSize_.width, contentSize_.height);
    return getNodeToParentTransform().applyToRect(local);
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    markDirty();
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned int value = opacity_;
    // Each step divides as integers and rounds down: 128 under a parent of 128 gives 16384 / 255 =
    // 64.
    for (const Node* p = parent_; p; p = p->parent_) value = value * p->opacity_ / 255u;
    return static_cast<uint8_t>(value);
}

void Node::setColor(const Color3B& color) {
    if (color == color_) return;
    color_ = color;
    markDirty();
}

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    markDirty();
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

AffineTransform Node::getNodeToParentTransform() const {
    // The anchor offset is scaled before it is taken from the position, so the anchor stays put
    // while scaling. Width 100, anchor 0.5, scale 2 and position 300 give 300 - 2 * 50 = 200, and
    // the node spans 200 to 400.
    float ax = ignoreAnchor_ ? 0.0f : anchor_.x * contentSize_.width;
    float ay = ignoreAnchor_ ? 0.0f : anchor_.y * contentSize_.height;
    // translate(position) * scale * translate(-anchor)
    return {scaleX_, 0, 0, scaleY_, position_.x - scaleX_ * ax, position_.y - scaleY_ * ay};
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so it applies after the transforms of the nodes below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Point2 Node::convertToNodeSpace(const Point2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Point2 Node::convertToWorldSpace(const Point2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Point2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Point2();
}

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their callbacks is entered by
    // addChild at once.
    running_ = true;
    sortChildren();
    forEachChildKept(children_, [this](Node* child) {
        // An earlier callback may have moved this child away or entered it already; the test
        // prevents a wrong or second onEnter.
        if (child->parent_ == this && !child->running_) child->onEnter();
    });
    markSceneChanged();
}

void Node::onExit() {
    // Cleared first, so that a child added during the exit is not entered.
    running_ = false;
    forEachChildKept(children_, [](Node* child) {
        if (child->running_) child->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildKept(children_, [](Node* child) { child->cleanup(); });
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    ActionManager::getInstance()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    ActionManager::getInstance()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    ActionManager::getInstance()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    ActionManager::getInstance()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    for (Action* a : actions_) {
        // A finished action may still be in the list and is passed over.
        if (a->getTag() == tag && !a->isDone()) return a;
    }
    return nullptr;
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Scheduler::getInstance()->schedule(std::move(callback), this, interval, key);
}

void Node::unschedule(const std::string& key) {
    Scheduler::getInstance()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Scheduler::getInstance()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Scheduler::getInstance()->isScheduled(key, this);
}

void Node::scheduleUpdate() {
    // The fixed key is what unscheduleUpdate uses to find this timer again.
    schedule([this](float dt) { update(dt); }, 0.0f, "__update");
}

void Node::unscheduleUpdate() {
    unschedule("__update");
}

void Node::update(float) {}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform,
                 uint8_t parentOpacity) {
    if (!visible_) return;
    sortChildren();
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    uint8_t opacity = static_cast<uint8_t>(static_cast<unsigned>(opacity_) * parentOpacity / 255u);
    size_t i = 0;
    // Children with negative z-order are drawn behind the node and the others in front. One pass
    // is enough because the list is sorted.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world, opacity);
    }
    // While the director redraws one damaged rectangle, only what touches it is drawn.
    const PixelRect* cull = renderer->cullRect();
    // Children are visited even when the node itself is culled, since they may lie outside its
    // rectangle.
    if (!cull || (drawn_.on && drawn_.rect.intersects(*cull))) draw(renderer, world, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, opacity);
}

void Node::draw(Renderer*, const AffineTransform&, uint8_t) {}

bool Node::contentBounds(Rect& out) const {
    if (contentSize_.width <= 0 || contentSize_.height <= 0) return false;
    out = Rect(0, 0, contentSize_.width, contentSize_.height);
    return true;
}

void Node::collectDamage(const AffineTransform& parentTransform, uint8_t parentOpacity,
                         bool shown, const PixelMapping& mapping, DamageList& out) {
    sortChildren();
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const auto opacity =
        static_cast<uint8_t>(static_cast<unsigned>(opacity_) * parentOpacity / 255u);
    // Hidden nodes are still walked, so that whatever they showed before is reported and their
    // records are switched off.
    shown = shown && visible_;
    Drawn now;
    Rect local;
    if (shown && opacity > 0 && contentBounds(local)) {
        // Two pixels of margin: the rasteriser rounds edges outwards by up to one.
        now.rect = mapping.toPixels(world.applyToRect(local)).grown(2);
        // A node whose rectangle comes out empty counts as not drawn.
        now.on = !now.rect.empty();
    }
    if (now.on) {
        now.world = world;
        now.stamp = changeStamp_;
        now.opacity = opacity;
    }
    // When neither state is drawn the other fields are stale and are not compared.
    const bool same = now.on == drawn_.on &&
                      (!now.on || (now.stamp == drawn_.stamp && now.opacity == drawn_.opacity &&
                                   now.rect == drawn_.rect && now.world == drawn_.world));
    if (!same) {
        // Both places are needed: a move uncovers the old one and fills the new one.
        if (drawn_.on) out.damage.push_back(drawn_.rect);
        if (now.on) out.damage.push_back(now.rect);
    }
    // Unchanged nodes are listed too, because damage from another node may cut through their
    // pictures.
    if (now.on && !clipsExactly(world)) out.uncut.push_back(now.rect);
    drawn_ = now;
    for (Node* child : children_) child->collectDamage(world, opacity, shown, mapping, out);
}

bool Node::clipsExactly(const AffineTransform&) const {
    return false;
}

void Node::forgetDrawn() {
    // Switching the record off keeps a repeated call from listing the rectangle twice, and makes a
    // node that returns to the tree count as newly drawn.
    if (drawn_.on) uncovered().push_back(drawn_.rect);
    drawn_.on = false;
    for (Node* child : children_) child->forgetDrawn();
}

void Node::takeUncovered(std::vector<PixelRect>& out) {
    std::vector<PixelRect>& rects = uncovered();
    // The rectangles are appended, so what out already holds is kept, and each one is handed over
    // once.
    out.insert(out.end(), rects.begin(), rects.end());
    rects.clear();
}

}  // namespace kovrat
