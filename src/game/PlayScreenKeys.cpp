// Play by keys and by the mouse's pointer: keys become commands (the same ones a touch or a
// button gives, through the same gate), the marks of the cells the selected ball can reach and
// the route preview, and the shortcuts' own actions (help, options, sound, a new game, quit).
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/ui/CheckBox.h"
#include "game/BoardMarks.h"
#include "game/PlayScreen.h"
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

int PlayScreen::cellIndexAt(const Point2& world) const {
    if (!boardLayer) return -1;
    const Rules& rules = game_.rules();
    const Point2 p = boardLayer->convertToNodeSpace(world);
    const float size = LineCell::kSize * static_cast<float>(rules.boardSize);
    if (p.x < 0 || p.y < 0 || p.x >= size || p.y >= size) return -1;
    const int column = static_cast<int>(p.x / LineCell::kSize);
    const int row = rules.boardSize - 1 - static_cast<int>(p.y / LineCell::kSize);
    return rules.index(column, row);
}

void PlayScreen::refreshMarks() {
    reachable_.clear();
    if (selected_ >= 0 && GameOptions::getReachableCells()) reachable_ = game_.reachable(selected_);
    if (!marks) return;
    marks->showReachable(reachable_);
    marks->showRoute({});
}

void PlayScreen::previewRouteTo(int index) {
    if (!marks) return;
    // The model's own route, the one the move would take.
    std::vector<int> route;
    if (selected_ >= 0 && !paused_ && !pendingTurn_ && GameOptions::getRoutePreview()) {
        route = game_.route(selected_, index);
    }
    marks->showRoute(route);
}

void PlayScreen::onMouseMove(const Point2& world) {
    previewRouteTo(cellIndexAt(world));
}

bool PlayScreen::onSecondaryClick(const Point2&) {
    return command(Command::of(Command::Kind::Deselect));
}

void PlayScreen::showModal(ModalLayer* modal) {
    if (!modal) return;
    // The game stands still under it (the clock too), and comes back as it was.
    paused_ = true;
    modal->onClosed = [this] { paused_ = false; };
    addChild(modal, ModalLayer::kZ);
}

void PlayScreen::toggleSound() {
    const bool on = !SoundManager::gI()->getIsSound();
    clickSound(nullptr, on ? CheckBox::EventType::SELECTED : CheckBox::EventType::UNSELECTED);
    if (CheckBox* box = checkBoxUnder(panelLayer)) box->setSelected(on);
}

void PlayScreen::askNewGame() {
    // With the game over there is nothing to lose.
    if (phase() == Phase::Over) {
        command(Command::of(Command::Kind::NewGame));
        return;
    }
    showModal(ConfirmPanel::create("Start a new game?", "res/btn_newgame.png",
                                   [this] { command(Command::of(Command::Kind::NewGame)); }));
}

void PlayScreen::showHelp() {
    if (paused_) {
        // Over the pause panel, which stays as it is.
        HelpOverlay::show(this);
    } else {
        showModal(HelpOverlay::create());
    }
}

void PlayScreen::showOptions() {
    // A changed switch shows on the next selection; the present one follows at once.
    if (OptionsPanel* o = OptionsPanel::show(this)) o->onClosed = [this] { refreshMarks(); };
}

void PlayScreen::quit() {
    Director* d = Director::getInstance();
    if (d->onQuit) {
        d->onQuit();
    } else {
        d->end();
    }
}

bool PlayScreen::onKey(const KeyEvent& key) {
    using K = Command::Kind;
    K kind;
    switch (commandFor(KeyContext::PLAY, key)) {
        case KeyCommand::CURSOR_UP:
            kind = K::CursorUp;
            break;
        case KeyCommand::CURSOR_DOWN:
            kind = K::CursorDown;
            break;
        case KeyCommand::CURSOR_LEFT:
            kind = K::CursorLeft;
            break;
        case KeyCommand::CURSOR_RIGHT:
            kind = K::CursorRight;
            break;
        case KeyCommand::ACTIVATE:
            kind = K::CursorPress;
            break;
        case KeyCommand::DESELECT:
            // With nothing selected Escape is not taken here: it is the back key then.
            return command(Command::of(K::Deselect));
        case KeyCommand::UNDO:
            kind = K::Undo;
            break;
        case KeyCommand::SKIN:
            kind = K::Skin;
            break;
        case KeyCommand::SOUND:
            kind = K::Sound;
            break;
        case KeyCommand::NEW_GAME:
            kind = K::AskNewGame;
            break;
        case KeyCommand::OPTIONS:
            kind = K::Options;
            break;
        case KeyCommand::HELP:
            kind = K::Help;
            break;
        case KeyCommand::QUIT:
            kind = K::Quit;
            break;
        default:
            return false;
    }
    // A known key is the board's even when the phase refuses its command.
    command(Command::of(kind));
    return true;
}
