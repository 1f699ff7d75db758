// What the board shows over its cells for the player's comfort: the keyboard's cursor, soft
// marks on the cells the selected ball can reach, the dots of the route a hovered cell would
// take, the flash of a cell no route leads to, and a hint (rings on a ball and on its target,
// the route's dots between). It changes no cell; the board view tells it
// what to show.
#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace kovrat {
class Sprite;
}

class BoardMarks : public kovrat::Node {
public:
    static constexpr const char* kCursor = "res/cursor_ring.png";
    static constexpr const char* kReach = "res/mark_reach.png";
    static constexpr const char* kRouteDot = "res/route_dot.png";
    static constexpr const char* kRefused = "res/refuse_flash.png";
    static constexpr const char* kHintRing = "res/select_ring.png";

    // For a board of size × size cells of cellSize units, laid out from the top-left corner
    // downwards as the board view lays out its cells.
    static BoardMarks* create(int size, float cellSize);

    void setCursor(int index);
    int getCursor() const { return cursor_; }
    // Marks exactly the cells set in `cells` (an empty list: none).
    void showReachable(const std::vector<bool>& cells);
    // Dots on the cells of a route, in walking order (an empty route: none).
    void showRoute(const std::vector<int>& cells);
    // The target of a refused move flashes.
    void flashRefused(int index);
    // A suggested move: the ball on `from` and its route (ending at the target); apart from the
    // route preview, so that pointing elsewhere leaves it. An empty route: none.
    void showHint(int from, const std::vector<int>& route);

    // What is shown, for the screen's tests and pictures.
    std::vector<int> reachableShown() const;
    const std::vector<int>& routeShown() const { return route_; }
    // The hint shown: its ball, then its route; empty when none is.
    const std::vector<int>& hintShown() const { return hint_; }
    kovrat::Sprite* getCursorSprite() const { return cursorSprite_; }

private:
    BoardMarks() = default;
    bool initWithBoard(int size, float cellSize);
    kovrat::Point2 centreOf(int index) const;
    // A hidden sprite of the picture on the cell, made on first use.
    kovrat::Sprite* markOn(std::vector<kovrat::Sprite*>& marks, int index, const char* picture,
                           int z);

    int size_ = 0;
    float cellSize_ = 0;
    int cursor_ = -1;
    kovrat::Sprite* cursorSprite_ = nullptr;  // child
    std::vector<kovrat::Sprite*> reach_;      // children, one per cell once used
    std::vector<kovrat::Sprite*> dots_;       // children, one per cell once used
    std::vector<kovrat::Sprite*> hintDots_;   // children, one per cell once used
    std::vector<kovrat::Sprite*> hintRings_;  // children, one per cell once used
    std::vector<bool> reachable_;
    std::vector<int> route_;
    std::vector<int> hint_;
};
