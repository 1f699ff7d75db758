// Input and the turn: every touch, key and button becomes a command, and command() lets it through
// only when the phase allows it. A move is played by the model at once; the ball then walks its
// route on the cells, and when it arrives the rest of the turn is shown.
#include <algorithm>
#include <memory>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/runtime/Touch.h"
#include "game/BoardMarks.h"
#include "game/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

PlayScreen::Phase PlayScreen::phase() const {
    if (paused_) return Phase::Paused;
    if (pendingTurn_) return Phase::Moving;
    if (panelLayer && !pausePanelShown) return Phase::Over;
    if (selected_ >= 0) return Phase::Selected;
    return Phase::Idle;
}

bool PlayScreen::accepts(Command::Kind kind) const {
    using K = Command::Kind;
    // Nothing on the board or the bars acts while a ball walks or the pause panel is open, nor
    // before there is a board. The panels' own buttons always work.
    const bool boardOpen = !paused_ && !pendingTurn_ && !cells.empty();
    switch (kind) {
        case K::Touch:
        case K::Select:
        case K::MoveTo:
        case K::Deselect:
        case K::CursorPress:
            return boardOpen;
        case K::Undo:
            return boardOpen && game_.canUndo();
        case K::Skin:
            return boardOpen && canChangeSkin;
        case K::CursorUp:
        case K::CursorDown:
        case K::CursorLeft:
        case K::CursorRight:
            return !paused_;
        case K::AskNewGame:
            return boardOpen;
        case K::Help:
            // Over the board, or over the pause panel; not while a ball walks.
            return !pendingTurn_ || paused_;
        case K::Options:
            return paused_ && panelLayer && pausePanelShown;
        case K::Pause:
        case K::Resume:
        case K::NewGame:
        case K::Sound:
        case K::Quit:
            return true;
        case K::PanelAside:
            return panelLayer && !pausePanelShown;
    }
    return false;
}

bool PlayScreen::command(const Command& command) {
    using K = Command::Kind;
    if (!accepts(command.kind)) return false;
    const int cellCount = static_cast<int>(cells.size());
    const bool onBoard = command.cell >= 0 && command.cell < cellCount;
    switch (command.kind) {
        case K::CursorPress:
            return this->command(Command::touch(cursor_));
        case K::Touch: {
            if (!onBoard) return false;
            cellAt(command.cell)->effectTouch();
            // A click moves the keyboard's cursor there too.
            cursor_ = command.cell;
            if (marks) marks->setCursor(cursor_);
            if (game_.position().at(command.cell).type == BALL) {
                if (command.cell == selected_) {
                    // Touching the selected ball again puts it down.
                    SoundManager::gI()->playSound("sound/jump.wav");
                    deselect();
                } else {
                    select(command.cell);
                }
            } else if (selected_ >= 0) {
                requestMove(command.cell);
            }
            return true;
        }
        case K::Select:
            if (!onBoard || game_.position().at(command.cell).type != BALL) return false;
            select(command.cell);
            return true;
        case K::MoveTo:
            if (!onBoard || selected_ < 0 || game_.position().at(command.cell).type == BALL)
                return false;
            requestMove(command.cell);
            return true;
        case K::Deselect:
            if (selected_ < 0) return false;
            deselect();
            return true;
        case K::Undo:
            undo();
            return true;
        case K::Skin:
            changeSkin();
            return true;
        case K::Pause:
            pause();
            return true;
        case K::Resume:
            resume();
            return true;
        case K::NewGame:
            newGame();
            return true;
        case K::CursorUp:
            moveCursor(0, -1);
            return true;
        case K::CursorDown:
            moveCursor(0, 1);
            return true;
        case K::CursorLeft:
            moveCursor(-1, 0);
            return true;
        case K::CursorRight:
            moveCursor(1, 0);
            return true;
        case K::AskNewGame:
            askNewGame();
            return true;
        case K::Help:
            showHelp();
            return true;
        case K::Options:
            showOptions();
            return true;
        case K::Sound:
            toggleSound();
            return true;
        case K::Quit:
            quit();
            return true;
        case K::PanelAside:
            movePanelAside();
            return true;
    }
    return false;
}

void PlayScreen::moveCursor(int dColumn, int dRow) {
    const Rules& rules = game_.rules();
    const int column = std::min(std::max(rules.column(cursor_) + dColumn, 0), rules.boardSize - 1);
    const int row = std::min(std::max(rules.row(cursor_) + dRow, 0), rules.boardSize - 1);
    cursor_ = rules.index(column, row);
    if (marks) marks->setCursor(cursor_);
    previewRouteTo(cursor_);
}

bool PlayScreen::onTouchBegan(Touch*, Event*) {
    klogDebug("touch onTouchBegan");
    return accepts(Command::Kind::Touch);
}

void PlayScreen::onTouchEnded(Touch* touch, Event*) {
    klogDebug("touch onTouchEnded");
    // A finger that went down while the board took input may come up after another finger has
    // started a move or opened the pause panel: the command is refused then. Every cell is
    // asked, so a touch on the line between two cells hits neither; the list is copied because a
    // touched cell may start a move that changes the board.
    RefVector<LineCell> board = cells;
    for (LineCell* cell : board) {
        if (AppUtil::isPointer(cell, touch)) touchCell(cell);
    }
}

void PlayScreen::touchCell(LineCell* cell) {
    const int index = indexOf(cell);
    if (index < 0) return;
    command(Command::touch(index));
}

void PlayScreen::select(int index) {
    SoundManager::gI()->playSound("sound/jump.wav");
    if (selected_ >= 0 && selected_ != index) cellAt(selected_)->unEffectSelect();
    // Selecting the selected ball again keeps it selected.
    if (index == selected_) return;
    cellAt(index)->effectSelect();
    selected_ = index;
    refreshMarks();
}

void PlayScreen::deselect() {
    if (LineCell* cell = cellAt(selected_)) cell->unEffectSelect();
    selected_ = -1;
    refreshMarks();
}

void PlayScreen::requestMove(int target) {
    SoundManager* sound = SoundManager::gI();
    if (game_.route(selected_, target).empty()) {
        sound->playSound("sound/cantmove.wav");
        // Seen as well as heard: the ball shakes, the cell it was sent to flashes.
        cellAt(selected_)->effectRefuse();
        if (marks) marks->flashRefused(target);
        return;
    }
    sound->playSound("sound/move.wav");
    // The position before the move: the saved game and the undo point.
    storeGame();
    randomBeforeTurn_ = random_;
    auto turn = std::make_unique<TurnResult>(game_.move(selected_, target, random_));
    tally_.countTurn(*turn);

    // The ball leaves at once and walks its route; its arrival shows the rest of the turn.
    LineCell* from = cellAt(selected_);
    const int n = static_cast<int>(turn->route.size());
    for (int i = 0; i < n; ++i) {
        LineCell* step = cellAt(turn->route[static_cast<size_t>(i)]);
        if (step && step->getType() != BALL) step->effectMove(i, turn->colour);
    }
    from->effectMove(0, turn->colour);
    from->setEmpty();
    selected_ = -1;
    refreshMarks();
    cellAt(target)->endLineCell(n, turn->colour, BALL);
    pendingTurn_ = std::move(turn);
    // At the chosen speed; the cells' own delays (endLineCell, effectMove) read the same one.
    pendingMoveEnd = runAction(Sequence::create(
        {DelayTime::create(n * LineCell::stepSeconds()), CallFunc::create([this] { endMove(); })}));
}

void PlayScreen::endMove() {
    // Cleared first: from here on no rebuild may try to stop this step.
    pendingMoveEnd = nullptr;
    std::unique_ptr<TurnResult> turn = std::move(pendingTurn_);
    if (!turn) return;
    playRemoval(turn->arrival);
    if (turn->previewReturned) {
        // The moved ball left with its line; the preview ball it stood on comes back.
        cellAt(turn->to)->setLineCell(turn->targetColour, NEXT);
    }
    if (turn->spawned) {
        // The displaced preview ball went elsewhere, or was lost on a board with no room.
        if (LineCell* elsewhere = cellAt(turn->displacedTo)) {
            elsewhere->setLineCell(turn->targetColour, NEXT);
        }
        playSpawn(turn->spawn);
    }
    // The finished turn is what a resume shows; a full board ends the game instead.
    if (turn->boardFull) {
        initGameOver();
    } else {
        storeCurrent();
    }
}
