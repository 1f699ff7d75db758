// A turn on the board: touches select a ball or send it along its route; when it has arrived,
// lines are removed or new balls come, and a full board ends the game.
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/runtime/Touch.h"
#include "game/BoardMarks.h"
#include "game/PlayScreen.h"
#include "pathfinding/AStar.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
int indexOf(const Point2& pos) {
    return static_cast<int>(pos.y * PlayScreen::kBoardSize + pos.x);
}
}  // namespace

bool PlayScreen::onTouchBegan(Touch*, Event*) {
    klog("touch onTouchBegan");
    return isPlaying && !isPaused;
}

void PlayScreen::onTouchEnded(Touch* touch, Event*) {
    klog("touch onTouchEnded");
    // A finger that went down while the board took input may come up after another finger has
    // started a move or opened the pause panel; it must not start a second move, or one under
    // the panel.
    if (!isPlaying || isPaused) return;
    // Every cell is asked: a touch on the line between two cells hits neither. The list is
    // copied because a touched cell may start a move that changes the board.
    RefVector<LineCell> board = cells;
    for (LineCell* cell : board) {
        if (AppUtil::isPointer(cell, touch)) touchCell(cell);
    }
}

void PlayScreen::touchCell(LineCell* cell) {
    if (!cell) return;
    targetCell = cell;
    cell->effectTouch();
    SoundManager* sound = SoundManager::gI();
    // A click moves the keyboard's cursor there too.
    cursorIndex = indexOfCell(cell);
    if (marks) marks->setCursor(cursorIndex);

    if (cell->getType() == BALL) {
        sound->playSound("sound/jump.wav");
        // Touching the selected ball again puts it down.
        if (cell == selectedCell) {
            deselect();
            return;
        }
        if (selectedCell) selectedCell->unEffectSelect();
        cell->effectSelect();
        selectedCell = cell;
        refreshMarks();
        return;
    }
    if (!selectedCell) return;

    // Autoreleased: the finder and its path last until the end of the frame.
    AStar* finder = AStar::create();
    if (!finder) return;
    finder->moveFrom(selectedCell->getPos(), cell->getPos(), cells);
    const AStar::StepList& path = finder->getShortestPath();
    if (path.empty()) {
        sound->playSound("sound/cantmove.wav");
        // Seen as well as heard: the ball shakes, the cell it was sent to flashes.
        selectedCell->effectRefuse();
        if (marks) marks->flashRefused(indexOfCell(cell));
        return;
    }

    sound->playSound("sound/move.wav");
    // The position before the move: the saved game and the undo point.
    storeGame();
    canUndo = true;
    undoScore = score;

    const int n = static_cast<int>(path.size());
    for (int i = 0; i < n; ++i) {
        int index = indexOf(path[static_cast<size_t>(i)]->getPos());
        if (index < 0 || index >= static_cast<int>(cells.size())) continue;
        LineCell* step = cells[static_cast<size_t>(index)];
        if (step->getType() != BALL) step->effectMove(i, selectedCell->getValue());
    }

    moveValue = selectedCell->getValue();
    selectedCell->effectMove(0, moveValue);
    targetValue = cell->getValue();
    selectedCell->setEmpty();
    selectedCell = nullptr;
    refreshMarks();
    // Nothing on the board or the bars may act until the ball has arrived.
    isPlaying = false;
    targetWasNext = cell->getType() == NEXT;
    cell->endLineCell(n, moveValue, BALL);

    // At the chosen speed; the cells' own delays (endLineCell, effectMove) read the same one.
    pendingMoveEnd = runAction(Sequence::create(
        {DelayTime::create(n * LineCell::stepSeconds()), CallFunc::create([this] { endMove(); })}));
}

void PlayScreen::endMove() {
    // Cleared first: from here on no rebuild may try to stop this step.
    pendingMoveEnd = nullptr;
    isPlaying = true;
    bool eaten = checkEat(targetCell);
    if (eaten && targetWasNext) {
        // The moved ball left with its line; the preview ball it stood on comes back.
        targetCell->setLineCell(targetValue, NEXT);
    }
    if (!eaten) {
        if (targetWasNext) {
            // The displaced preview ball goes elsewhere, or is lost on a board with no room.
            nextCells.eraseObject(targetCell);
            LineCell* elsewhere = randomInitCell();
            if (elsewhere) {
                elsewhere->setLineCell(targetValue, NEXT);
                nextCells.pushBack(elsewhere);
            }
        }
        randomNewBall();
    }
    if (isBoardFull()) initGameOver();
}
