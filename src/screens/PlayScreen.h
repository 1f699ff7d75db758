// The play screen: one game in play, shown. It ties together the session (the game and what input
// means now), the store (what is written when) and the board view with the bars and panels around
// it. The engine's touches, keys and buttons become commands for the session; what a command did
// is played on the view and written by the store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Extent2.h"
#include "engine/ui/CheckBox.h"
#include "game/EngineRandom.h"
#include "game/GameStore.h"
#include "game/PlaySession.h"
#include "game/PlaySetup.h"
#include "play/PlayBars.h"
#include "play/PlayPanels.h"
#include "screens/AbstractScreen.h"
#include "solver/SolverWorker.h"

namespace kovrat {
class Action;
class Event;
class EventListener;
class EventListenerBack;
class EventListenerTouchOneByOne;
class Scene;
struct KeyEvent;
struct Touch;
}  // namespace kovrat
class BoardView;
class LineCell;
class ModalLayer;

namespace ktest {
class PlayProbe;
}

class PlayScreen : public AbstractScreen {
public:
    using Phase = PlaySession::Phase;
    using Command = PlaySession::Command;

    // A scene whose only child is a new play screen, which deals a new game or resumes the
    // stored one when it enters, as the setup says.
    static kovrat::Scene* createScene(const PlaySetup& setup = PlaySetup());
    static PlayScreen* create(const PlaySetup& setup = PlaySetup());
    // A new game on the board chosen in the options (the classic one when the choice names none).
    static PlaySetup newGameSetup();
    // The play screen built last (not owned), or null when it is gone.
    static PlayScreen* gI() { return instance_; }
    ~PlayScreen() override;
    bool init() override;
    // Loads or deals the game and starts the clock.
    void onEnter() override;
    // Leaving the screen (back, or the program ending) stores the clock.
    void onExit() override;

    // The one way in for input. Returns whether the command was taken: a command that the phase
    // does not allow changes nothing.
    bool command(const Command& command);
    Phase phase() const { return session_.phase(); }
    const GameModel& game() const { return session_.game(); }
    // The cell under the keyboard's cursor.
    int cursor() const { return session_.cursor(); }

    // Builds the board afresh from the model: drops the old cells (and everything pointing into
    // them) and lays out new ones. A new game then gets its first balls and preview balls.
    void initPlay();

    // The board's touches: a touch is taken only while the board accepts input; lifting the
    // finger touches whichever cell lies under it, if the board still accepts input then.
    bool onTouchBegan(kovrat::Touch* touch, kovrat::Event* event);
    void onTouchMoved(kovrat::Touch* touch, kovrat::Event* event);
    void onTouchEnded(kovrat::Touch* touch, kovrat::Event* event);
    // One touched cell: select a ball, or send the selected ball to a free cell.
    void touchCell(LineCell* cell);
    // Runs when the moving ball has arrived: shows the turn's lines, or new balls, and a full
    // board ends the game.
    void endMove();

    // The line check at a cell that has just become a ball: removes its runs, shows the score,
    // and tells whether anything was removed.
    bool checkEat(LineCell* cell);
    // A uniformly chosen empty cell, or null when none is left (then nothing is drawn).
    LineCell* randomInitCell();
    // Grows the preview balls and announces new ones.
    void randomNewBall();
    // Every cell holds a full ball.
    bool isBoardFull() const { return session_.game().isBoardFull(); }

    // Copies one cell's state into the record.
    void updateSaveCell(LineCell* cell);
    // Prepares the model: the stored game when resuming, a fresh one otherwise.
    void loadData();
    // The position on the board becomes the undo point, and is written as it and as the position
    // a resume shows.
    void storeGame();
    // Writes the position on the board as the one a resume shows; the undo point stays.
    void storeCurrent();
    // Only the clock of the stored game, so that leaving never turns it back.
    void storeClock();
    // A game is stored for a resume.
    static bool hasStoredGame();

    // Takes back the last move, once.
    void clickUndo(kovrat::Ref* sender);
    // The clock tick; every call counts one second.
    void updateTime(float dt);
    // Hours (wrapping after a day), minutes and seconds of two digits each, as the clock shows.
    static std::string formatPlayTime(int seconds) { return PlayBars::formatPlayTime(seconds); }

    // The bars' buttons.
    void clickMenu(kovrat::Ref* sender);
    void clickSkin(kovrat::Ref* sender);
    void clickHint(kovrat::Ref* sender);
    // The panels' buttons.
    void clickResume(kovrat::Ref* sender);
    void clickNewGame(kovrat::Ref* sender);
    // The panels' new game: asks first while there is a game to lose.
    void clickAskNewGame(kovrat::Ref* sender);
    void clickRate(kovrat::Ref* sender);
    void clickShare(kovrat::Ref* sender);
    void clickSound(kovrat::Ref* sender, kovrat::CheckBox::EventType type);
    void clickBack(kovrat::Ref* sender);
    void clickBoard(kovrat::Ref* sender);
    // A full board: stores the best score and records the game in the history, shows the final
    // and best scores on a panel (with the seed of a seeded game, and a caption for a new best).
    void initGameOver();

protected:
    explicit PlayScreen(const PlaySetup& setup)
        : resume_(setup.resume),
          nextSeed_(setup.seed),
          nextRules_(setup.rules),
          session_(engineRandom_, setup.rules) {}

private:
    friend class ktest::PlayProbe;

    // The board under the top bar at the classic board's width, whatever its size.
    void placeBoard();
    // What a command did, beyond the board: the store, the bars, the panels and the modals.
    void play(const PlaySession::Outcome& outcome);
    // The opening balls and preview balls of a new game.
    void dealFirstBalls();
    // The ball walks; when it has arrived the rest of its turn is shown (endMove).
    void waitForArrival(const TurnResult& turn);
    void playRemoval(const Removal& removal);
    void playSpawn(const SpawnResult& spawn);
    // The top bar's preview pictures take the colours of the preview balls on the board.
    void showPreviewColours();
    // Builds and shows the pause panel.
    void initMenuComponent();
    // Sound on or off, as the pause panel's switch does (the switch, if shown, follows).
    void toggleSound();
    // A hint was asked for: the solver thinks off the frame, and its move is shown once it is
    // there, unless a command came first.
    void askHint();
    void awaitHint();
    // Shows a modal (help, the new-game question) over the board while the game stands still.
    void showModal(ModalLayer* modal);
    void showHelp();
    void showOptions();
    void quit();
    void onBackKey();

    // Play by keys and the mouse's pointer. The board's keys, as commands; false for a key that
    // means nothing here now (Escape is then the back key).
    bool onKey(const kovrat::KeyEvent& key);
    void onMouseMove(const kovrat::Point2& world);
    bool onSecondaryClick(const kovrat::Point2& world);

    static PlayScreen* instance_;

    // Deal or resume when entering; a new game from a panel deals.
    bool resume_ = false;
    // The next new game is dealt from this seed, and uses it up; without one the deal draws from
    // the engine's random source.
    std::optional<uint32_t> nextSeed_;
    // The board of the first new game; later ones are dealt on the board chosen in the options.
    std::optional<Rules> nextRules_;
    // The engine's draws, for the games dealt without a seed.
    EngineRandom engineRandom_;
    PlaySession session_;
    GameStore store_;

    kovrat::Extent2 visibleSize_;
    BoardView* view_ = nullptr;  // child of the screen
    PlayBars bars_;
    PlayPanels panels_;
    // The end-of-move step while it waits, as run on this screen; not owned. The step itself must
    // clear this before doing anything else, so that a set pointer always names a running action.
    kovrat::Action* pendingMoveEnd_ = nullptr;
    kovrat::EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained
    // The phone's back key (Escape on a desktop); retained.
    kovrat::EventListenerBack* backListener_ = nullptr;
    kovrat::EventListener* keyListener_ = nullptr;    // retained
    kovrat::EventListener* mouseListener_ = nullptr;  // retained
    // The hint's solver, made when the first hint is asked for.
    std::unique_ptr<SolverWorker> hintWorker_;
};
