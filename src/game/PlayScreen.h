// The play screen: the board of 81 cells and the state of the game played on it. Its sources are
// split by concern between game/ (the rules) and screens/ (bars and panels).
#pragma once

#include "engine/base/Extent2.h"
#include "engine/base/RefVector.h"
#include "engine/base/Variant.h"
#include "game/LineCell.h"
#include "screens/AbstractScreen.h"

namespace kovrat {
class Action;
class EventListenerTouchOneByOne;
class Scene;
}  // namespace kovrat

class PlayScreen : public AbstractScreen {
public:
    static constexpr int kBoardSize = 9;

    static kovrat::Scene* createScene();
    static PlayScreen* create();
    static PlayScreen* gI() { return instance; }
    ~PlayScreen() override;
    bool init() override;

    // Builds the board afresh: drops the old cells (and everything pointing into them) and lays
    // out 81 new ones, filled from saveCells as far as it goes.
    void initPlay();

    // The next play screen to enter resumes the saved game instead of dealing a new one.
    static bool isLoad;
    // The play screen built last; not owned.
    static PlayScreen* instance;

    kovrat::LayerColor* boardLayer = nullptr;  // child of the screen
    kovrat::RefVector<LineCell> cells;         // the 81 cells, row-major from the top-left
    kovrat::RefVector<LineCell> nextCells;     // cells holding preview balls, in placing order
    LineCell* selectedCell = nullptr;          // not owned; a cell of the current board
    LineCell* targetCell = nullptr;            // not owned; a cell of the current board
    kovrat::VariantVector saveCells;           // one {"TYPE", "NUM"} map per cell
    int score = 0;
    int undoScore = 0;
    bool canUndo = false;
    int playTime = 0;
    bool isPlaying = false;
    bool isPaused = false;
    int moveValue = 0;
    int targetValue = 0;
    bool targetWasNext = false;
    kovrat::EventListenerTouchOneByOne* touchListener = nullptr;  // held by the event dispatcher
    kovrat::Extent2 visibleSize;
    // The end-of-move step while it waits, as run on this screen; not owned. The step itself must
    // clear this before doing anything else, so that a set pointer always names a running action.
    kovrat::Action* pendingMoveEnd = nullptr;

protected:
    PlayScreen() = default;

private:
    // Height of the top bar as laid out; stands in until the bars are built on this screen.
    float topBarHeight(bool tablet) const;
};
