// Play by keys and by the mouse's pointer: the cursor cell, the shortcuts, putting a ball down,
// the marks of the cells the selected ball can reach and the route preview. Keys become the same
// calls a touch or a button makes, behind the same checks.
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/ui/CheckBox.h"
#include "game/BoardMarks.h"
#include "game/PlayScreen.h"
#include "pathfinding/AStar.h"
#include "pathfinding/Reachable.h"
#include "screens/ConfirmPanel.h"
#include "screens/HelpOverlay.h"
#include "screens/KeyBindings.h"
#include "screens/OptionsPanel.h"
#include "services/GameOptions.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
CheckBox* checkBoxUnder(Node* root) {
    if (!root) return nullptr;
    if (auto* c = dynamic_cast<CheckBox*>(root)) return c;
    for (Node* child : root->getChildren()) {
        if (CheckBox* c = checkBoxUnder(child)) return c;
    }
    return nullptr;
}
}  // namespace

int PlayScreen::indexOfCell(const LineCell* cell) const {
    if (!cell) return -1;
    const Point2& p = cell->getPos();
    return static_cast<int>(p.y) * kBoardSize + static_cast<int>(p.x);
}

int PlayScreen::cellIndexAt(const Point2& world) const {
    if (!boardLayer) return -1;
    const Point2 p = boardLayer->convertToNodeSpace(world);
    const float size = LineCell::kSize * kBoardSize;
    if (p.x < 0 || p.y < 0 || p.x >= size || p.y >= size) return -1;
    const int column = static_cast<int>(p.x / LineCell::kSize);
    const int row = kBoardSize - 1 - static_cast<int>(p.y / LineCell::kSize);
    return row * kBoardSize + column;
}

void PlayScreen::moveCursor(int columns, int rows) {
    int column = cursorIndex % kBoardSize + columns;
    int row = cursorIndex / kBoardSize + rows;
    column = std::max(0, std::min(kBoardSize - 1, column));
    row = std::max(0, std::min(kBoardSize - 1, row));
    cursorIndex = row * kBoardSize + column;
    if (marks) marks->setCursor(cursorIndex);
    previewRouteTo(cursorIndex);
}

void PlayScreen::deselect() {
    if (!selectedCell) return;
    selectedCell->unEffectSelect();
    selectedCell = nullptr;
    refreshMarks();
}

void PlayScreen::refreshMarks() {
    reachableCells.clear();
    if (selectedCell && GameOptions::getReachableCells()) {
        const int start = indexOfCell(selectedCell);
        reachableCells = reachableFrom(kBoardSize, start, [this](int i) {
            return static_cast<size_t>(i) < cells.size() &&
                   cells[static_cast<size_t>(i)]->getType() != BALL;
        });
    }
    if (!marks) return;
    marks->showReachable(reachableCells);
    marks->showRoute({});
}

void PlayScreen::previewRouteTo(int index) {
    if (!marks) return;
    std::vector<int> route;
    if (selectedCell && isPlaying && !isPaused && GameOptions::getRoutePreview() && index >= 0 &&
        static_cast<size_t>(index) < cells.size()) {
        // The finder's own route, as the move would take it.
        AStar* finder = AStar::create();
        if (finder) {
            finder->moveFrom(selectedCell->getPos(), cells[static_cast<size_t>(index)]->getPos(),
                             cells);
            for (ShortestPathStep* step : finder->getShortestPath()) {
                const Point2& p = step->getPos();
                route.push_back(static_cast<int>(p.y) * kBoardSize + static_cast<int>(p.x));
            }
        }
    }
    marks->showRoute(route);
}

void PlayScreen::onMouseMove(const Point2& world) {
    previewRouteTo(cellIndexAt(world));
}

bool PlayScreen::onSecondaryClick(const Point2&) {
    if (!isPlaying || isPaused || !selectedCell) return false;
    deselect();
    return true;
}

void PlayScreen::showModal(ModalLayer* modal) {
    if (!modal) return;
    // The game stands still under it (the clock too), and comes back as it was.
    isPaused = true;
    isPlaying = false;
    modal->onClosed = [this] {
        isPaused = false;
        isPlaying = true;
    };
    addChild(modal, ModalLayer::kZ);
}

void PlayScreen::toggleSound() {
    const bool on = !SoundManager::gI()->getIsSound();
    clickSound(nullptr, on ? CheckBox::EventType::SELECTED : CheckBox::EventType::UNSELECTED);
    if (CheckBox* box = checkBoxUnder(panelLayer)) box->setSelected(on);
}

void PlayScreen::askNewGame() {
    // With the game over there is nothing to lose.
    if (panelLayer && !pausePanelShown) {
        clickNewGame(nullptr);
        return;
    }
    showModal(ConfirmPanel::create("Start a new game?", "res/btn_newgame.png",
                                   [this] { clickNewGame(nullptr); }));
}

bool PlayScreen::onKey(const KeyEvent& key) {
    const KeyCommand command = commandFor(KeyContext::PLAY, key);
    // Idle on the board: no move under way, no pause panel (a game-over panel leaves the board
    // playable).
    const bool idle = isPlaying && !isPaused;
    switch (command) {
        case KeyCommand::QUIT: {
            Director* d = Director::getInstance();
            if (d->onQuit) {
                d->onQuit();
            } else {
                d->end();
            }
            return true;
        }
        case KeyCommand::HELP:
            if (idle) {
                showModal(HelpOverlay::create());
            } else if (isPaused) {
                HelpOverlay::show(this);
            }
            return true;
        case KeyCommand::SOUND:
            toggleSound();
            return true;
        case KeyCommand::OPTIONS:
            if (isPaused && pausePanelShown) {
                if (OptionsPanel* o = OptionsPanel::show(this))
                    o->onClosed = [this] { refreshMarks(); };
            }
            return true;
        default:
            break;
    }
    if (!idle) return false;
    switch (command) {
        case KeyCommand::CURSOR_UP:
            moveCursor(0, -1);
            return true;
        case KeyCommand::CURSOR_DOWN:
            moveCursor(0, 1);
            return true;
        case KeyCommand::CURSOR_LEFT:
            moveCursor(-1, 0);
            return true;
        case KeyCommand::CURSOR_RIGHT:
            moveCursor(1, 0);
            return true;
        case KeyCommand::ACTIVATE:
            if (static_cast<size_t>(cursorIndex) < cells.size()) {
                touchCell(cells[static_cast<size_t>(cursorIndex)]);
            }
            return true;
        case KeyCommand::DESELECT:
            // With nothing selected Escape is the back key: the pause panel.
            if (!selectedCell) return false;
            deselect();
            return true;
        case KeyCommand::UNDO:
            clickUndo(nullptr);
            return true;
        case KeyCommand::SKIN:
            clickSkin(nullptr);
            return true;
        case KeyCommand::NEW_GAME:
            askNewGame();
            return true;
        default:
            return false;
    }
}
