// The play screen: the view and controller of the game model. It shows the model's position on
// 81 cells and the bars, plays each result of the rules as effects and sounds, and turns touches,
// keys and buttons into commands that enter through one function, where the input gate is.
// Its sources are split between game/ (board, turn, save, clock) and screens/ (bars, panels).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Extent2.h"
#include "engine/base/RefVector.h"
#include "engine/base/Variant.h"
#include "engine/ui/CheckBox.h"
#include "game/GameRandom.h"
#include "game/GameTally.h"
#include "game/LineCell.h"
#include "game/model/GameModel.h"
#include "screens/AbstractScreen.h"

namespace kovrat {
class Action;
class Button;
class Event;
class EventListener;
class EventListenerBack;
struct KeyEvent;
class EventListenerTouchOneByOne;
class Label;
class Scene;
class Sprite;
struct Touch;
}  // namespace kovrat
class BoardMarks;
class ModalLayer;

namespace ktest {
class PlayProbe;
}

class PlayScreen : public AbstractScreen {
public:
    // What the screen takes input for. Over: the game-over panel is shown; the board below it
    // still takes touches, undo and the skin button, as the game always allowed.
    enum class Phase { Idle, Selected, Moving, Paused, Over };

    // Everything a player can ask of the screen, from a finger, a key or a button.
    struct Command {
        enum class Kind {
            Touch,        // a cell is touched: select its ball, or send the selected ball there
            Select,       // select the ball on a cell
            MoveTo,       // send the selected ball to a cell
            Deselect,
            Undo,
            Skin,
            Pause,
            Resume,
            NewGame,
            CursorUp,
            CursorDown,
            CursorLeft,
            CursorRight,
            CursorPress,  // touch the cell under the cursor
            AskNewGame,   // a new game, after a question while a game is in progress
            Help,         // the keys, over the board or the pause panel
            Options,      // the options, over the pause panel
            Sound,        // sound on or off
            Quit,         // the game ends; the game in progress stays stored
            PanelAside,   // move the game-over panel aside to show the final board, or back
        };
        Kind kind;
        int cell = -1;  // for Touch, Select and MoveTo

        static Command touch(int cell) { return {Kind::Touch, cell}; }
        static Command select(int cell) { return {Kind::Select, cell}; }
        static Command moveTo(int cell) { return {Kind::MoveTo, cell}; }
        static Command of(Kind kind) { return {kind, -1}; }
    };

    // A scene whose only child is a new play screen, which deals a new game or resumes the
    // stored one when it enters.
    static kovrat::Scene* createScene(bool resume = false);
    static PlayScreen* create(bool resume = false);
    // The play screen built last (not owned), or null when it is gone.
    static PlayScreen* gI() { return instance; }
    ~PlayScreen() override;
    bool init() override;
    // Loads or deals the game and starts the clock.
    void onEnter() override;
    // Leaving the screen (back, or the program ending) stores the clock.
    void onExit() override;

    // The one way in for input. Returns whether the command was taken: a command that the phase
    // does not allow (a touch while a ball moves or the pause panel is open, undo with nothing to
    // take back, ...) changes nothing.
    bool command(const Command& command);
    Phase phase() const;
    const GameModel& game() const { return game_; }
    // The cell under the keyboard's cursor.
    int cursor() const { return cursor_; }

    // Builds the board afresh from the model: drops the old cells (and everything pointing into
    // them) and lays out new ones. A new game then gets its first balls and preview balls.
    void initPlay();

    // The board's touches: a touch is taken only while the board accepts input; lifting the
    // finger touches whichever cell lies under it, if the board still accepts input then.
    bool onTouchBegan(kovrat::Touch* touch, kovrat::Event* event);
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
    bool isBoardFull() const { return game_.isBoardFull(); }

    // Copies one cell's state into the record.
    void updateSaveCell(LineCell* cell);
    // Prepares the model: the stored game when resuming, a fresh one otherwise.
    void loadData();
    // Takes the position into the record and writes it (board, clock and score) to the settings
    // and to disk: what undo goes back to, and for now also what a resume shows.
    void storeGame();
    // Writes the position on the board (with its preview order, score, clock and whether undo is
    // available) as the one a resume shows; the undo point stays as it is.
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
    static std::string formatPlayTime(int seconds);

    // The bars above and below the board.
    void initTopComponent();
    void initBottomComponent();
    void clickMenu(kovrat::Ref* sender);
    void clickSkin(kovrat::Ref* sender);

    // Pause and game-over panels
    // Builds and shows the pause panel, unless a panel is shown already.
    void initMenuComponent();
    void clickResume(kovrat::Ref* sender);
    void clickNewGame(kovrat::Ref* sender);
    void clickRate(kovrat::Ref* sender);
    void clickShare(kovrat::Ref* sender);
    void clickSound(kovrat::Ref* sender, kovrat::CheckBox::EventType type);
    void clickBack(kovrat::Ref* sender);
    // A full board: stores the best score and records the game in the history, shows the final
    // and best scores on a panel (with the seed of a seeded game, and a caption for a new best).
    void initGameOver();
    void clickBoard(kovrat::Ref* sender);

    // The next new game is dealt from this seed, and uses it up; without one the deal draws from
    // the engine's random source.
    static std::optional<uint32_t> nextSeed;

protected:
    explicit PlayScreen(bool resume) : resume_(resume) {}

private:
    friend class ktest::PlayProbe;

    // Whether the phase lets a command through: the input gate, in one place.
    bool accepts(Command::Kind kind) const;
    void select(int cell);
    void deselect();
    void requestMove(int cell);
    void undo();
    void changeSkin();
    void pause();
    void resume();
    void newGame();
    void moveCursor(int dColumn, int dRow);
    // Sound on or off, as the pause panel's switch does (the switch, if shown, follows).
    void toggleSound();
    void askNewGame();
    void showHelp();
    void showOptions();
    void quit();

    // Play by keys and the mouse's pointer (PlayScreenKeys.cpp).
    // The board's keys, as commands; false for a key that means nothing here now (Escape is then
    // the back key).
    bool onKey(const kovrat::KeyEvent& key);
    // The marks follow the selection: the cells the selected ball can reach (one flood fill per
    // selection), and no route until a reachable cell is pointed at.
    void refreshMarks();
    // The route preview of the selected ball to a cell, when it can go there and the preview is
    // on; any other cell clears it.
    void previewRouteTo(int index);
    void onMouseMove(const kovrat::Point2& world);
    bool onSecondaryClick(const kovrat::Point2& world);
    // The board cell under a point of the world, or −1.
    int cellIndexAt(const kovrat::Point2& world) const;
    // Shows a modal (help, the new-game question) over the board while the game stands still.
    void showModal(ModalLayer* modal);
    void movePanelAside();

    // Playing the model's results on the cells.
    void showCell(int index);
    void playRemoval(const Removal& removal);
    void playSpawn(const SpawnResult& spawn);
    void showPreviews();
    LineCell* cellAt(int index) const;
    int indexOf(const LineCell* cell) const;

    kovrat::Layer* createPanelFrame();
    void closePanel();
    // The stored game and its score go, so that a finished game is not offered for resume.
    void forgetStoredGame();
    // The opening balls and preview balls of a new game.
    void dealFirstBalls();
    void onBackKey();
    // Shows the score in the top bar.
    void showScore();
    // Shows the clock in the top bar.
    void showClock();
    // The top bar's preview pictures take the colours of the preview balls on the board.
    void showPreviewColours();
    // Shows a colour in one of the top bar's preview pictures (its tag holds the colour).
    void setPreviewBall(kovrat::Sprite* sprite, int colour);
    // The new-best caption and its sparks on the game-over panel.
    void showNewBest(kovrat::Layer* panel);

    // The record of the game in progress
    // A new game's count and random source, from nextSeed.
    void startTally();
    // The count kept with the stored game, and read back on resume with the random source put
    // where the stored position left it; with the count of the position left, when it is
    // resumed, on top (undo then goes back to the stored game's).
    void storeTally();
    void restoreTally(const std::string* leftGame);
    // Game over: the finished game goes into the history. True when it beat the best score stored
    // before it.
    bool recordFinishedGame(int bestBefore);

    // The stored record's entries as the model reads them.
    static std::vector<RecordEntry> recordEntriesOf(const kovrat::VariantVector& record);

    static PlayScreen* instance;

    // The game: the truth of the board, score and clock.
    GameModel game_;
    // Deal or resume when entering; a new game from a panel deals.
    bool resume_ = false;
    // The turn whose ball is on its way, played on the cells when it arrives.
    std::unique_ptr<TurnResult> pendingTurn_;
    // Where the game's random numbers come from, and where they stood before the last move.
    GameRandom random_;
    GameRandom randomBeforeTurn_;
    // Moves, undos and runs as the game's record in the history will read.
    GameTally tally_;
    bool gameRecorded_ = false;  // this game's record is in the history

    // The UI state: selection, cursor, pause, panels.
    int selected_ = -1;  // the selected ball's cell
    int cursor_ = 40;    // the keyboard's cursor, from the centre
    std::vector<bool> reachable_;  // of the selected ball; empty with none selected
    bool paused_ = false;
    kovrat::Layer* panelLayer = nullptr;  // the panel shown, pause or game-over; not owned
    bool pausePanelShown = false;         // the panel shown is the pause panel
    bool panelAside_ = false;             // the game-over panel is moved aside
    kovrat::Button* boardButton = nullptr;  // the game-over panel's; not owned
    // False for a short while after each skin change.
    bool canChangeSkin = true;

    // The draw state.
    kovrat::LayerColor* boardLayer = nullptr;  // child of the screen
    kovrat::RefVector<LineCell> cells;         // the cells, row-major from the top-left
    kovrat::Extent2 visibleSize;
    // The end-of-move step while it waits, as run on this screen; not owned. The step itself must
    // clear this before doing anything else, so that a set pointer always names a running action.
    kovrat::Action* pendingMoveEnd = nullptr;
    kovrat::EventListenerTouchOneByOne* touchListener = nullptr;  // retained
    // The phone's back key (Escape on a desktop); retained.
    kovrat::EventListenerBack* backListener = nullptr;
    kovrat::EventListener* keyListener = nullptr;    // retained
    kovrat::EventListener* mouseListener = nullptr;  // retained
    BoardMarks* marks = nullptr;  // child of boardLayer, over the cells

    // Widgets of the bars; owned by their parents.
    kovrat::Sprite* topBar = nullptr;
    kovrat::Sprite* previewBall1 = nullptr;
    kovrat::Sprite* previewBall2 = nullptr;
    kovrat::Sprite* previewBall3 = nullptr;
    kovrat::Label* scoreLabel = nullptr;
    kovrat::Label* highScoreLabel = nullptr;
    kovrat::Label* timeLabel = nullptr;
};
