// The play screen: the board of 81 cells and the state of the game played on it. Its sources are
// split by concern between game/ (the rules) and screens/ (bars and panels).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Extent2.h"
#include "engine/base/RefVector.h"
#include "engine/base/Variant.h"
#include "engine/ui/CheckBox.h"
#include "game/LineCell.h"
#include "screens/AbstractScreen.h"

namespace kovrat {
class Action;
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

class PlayScreen : public AbstractScreen {
public:
    static constexpr int kBoardSize = 9;

    static kovrat::Scene* createScene();
    static PlayScreen* create();
    static PlayScreen* gI() { return instance; }
    ~PlayScreen() override;
    bool init() override;
    // Loads or deals the game and starts the clock.
    void onEnter() override;

    // Builds the board afresh: drops the old cells (and everything pointing into them) and lays
    // out 81 new ones, filled from saveCells as far as it goes. A new game then gets its first
    // six balls and three preview balls.
    void initPlay();

    // The board's touches: a touch is taken only while the board accepts input; lifting the
    // finger touches whichever cell lies under it, if the board still accepts input then.
    bool onTouchBegan(kovrat::Touch* touch, kovrat::Event* event);
    void onTouchEnded(kovrat::Touch* touch, kovrat::Event* event);
    // One touched cell: select a ball, or send the selected ball to a free cell.
    void touchCell(LineCell* cell);
    // Runs when the moving ball has arrived: lines, or new balls, and the full-board test.
    void endMove();

    // Play by keys and the mouse's pointer (PlayScreenKeys.cpp).
    // The board's keys; false for a key that means nothing here now (Escape is then the back key).
    bool onKey(const kovrat::KeyEvent& key);
    // The cursor moves by whole cells and stops at the edges.
    void moveCursor(int columns, int rows);
    // The selected ball is put down: its select effect stops, nothing else changes.
    void deselect();
    // The marks follow the selection: the cells the selected ball can reach (one flood fill per
    // selection), and no route until a reachable cell is hovered.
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
    int indexOfCell(const LineCell* cell) const;

    // The keyboard's cell; the centre when a play screen opens.
    int cursorIndex = 40;
    BoardMarks* marks = nullptr;                   // child of boardLayer, over the cells
    std::vector<bool> reachableCells;              // of the selected ball; empty with none selected
    kovrat::EventListener* keyListener = nullptr;  // retained
    kovrat::EventListener* mouseListener = nullptr;  // retained

    // Removes the runs of five or more through a cell that has just become a ball, adds their
    // score and tells whether anything was removed.
    bool checkEat(LineCell* cell);
    // A uniformly chosen empty cell, or null when none is left (then nothing is drawn).
    LineCell* randomInitCell();
    // Grows the preview balls and announces three new ones.
    void randomNewBall();
    // Every cell holds a full ball.
    bool isBoardFull() const;

    // Copies one cell's state into its entry of the record.
    void updateSaveCell(LineCell* cell);
    // Prepares the record, score and clock: the stored game when resuming, a fresh one otherwise.
    void loadData();
    // Writes the record (refreshed from the board), the clock and the score to the settings and
    // to disk: the position a resume or an undo goes back to.
    void storeGame();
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
    // The top bar's preview pictures take the colours of the preview balls on the board.
    void showPreviewColours();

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
    kovrat::EventListenerTouchOneByOne* touchListener = nullptr;  // retained
    kovrat::Extent2 visibleSize;
    // The end-of-move step while it waits, as run on this screen; not owned. The step itself must
    // clear this before doing anything else, so that a set pointer always names a running action.
    kovrat::Action* pendingMoveEnd = nullptr;
    // The phone's back key (Escape on a desktop); retained.
    kovrat::EventListenerBack* backListener = nullptr;

    // Widgets of the bars; owned by their parents.
    kovrat::Sprite* topBar = nullptr;
    kovrat::Sprite* previewBall1 = nullptr;
    kovrat::Sprite* previewBall2 = nullptr;
    kovrat::Sprite* previewBall3 = nullptr;
    kovrat::Label* scoreLabel = nullptr;
    kovrat::Label* highScoreLabel = nullptr;
    kovrat::Label* timeLabel = nullptr;
    // False for a short while after each skin change.
    bool canChangeSkin = true;

    // Pause and game-over panels
    // Builds and shows the pause panel, unless a panel is shown already.
    void initMenuComponent();
    void clickResume(kovrat::Ref* sender);
    void clickNewGame(kovrat::Ref* sender);
    void clickRate(kovrat::Ref* sender);
    void clickShare(kovrat::Ref* sender);
    void clickSound(kovrat::Ref* sender, kovrat::CheckBox::EventType type);
    void clickBack(kovrat::Ref* sender);
    // Sound on or off, as the pause panel's switch does (the switch, if shown, follows).
    void toggleSound();
    // N: a new game, after a question while a game is in progress.
    void askNewGame();
    // A full board: stores the best score, shows the final and best scores on a panel.
    void initGameOver();
    kovrat::Layer* panelLayer = nullptr;  // the panel shown, pause or game-over; not owned
    bool pausePanelShown = false;         // the panel shown is the pause panel

protected:
    PlayScreen() = default;

private:
    kovrat::Layer* createPanelFrame();
    void closePanel();
    // The stored game and its score go, so that a finished game is not offered for resume.
    void forgetStoredGame();
    // The opening six balls and three preview balls of a new game.
    void dealFirstBalls();
    void onBackKey();
    // Shows the score in the top bar.
    void showScore();
    // Shows a colour in one of the top bar's preview pictures (its tag holds the colour).
    void setPreviewBall(kovrat::Sprite* sprite, int colour);
    // A record entry as the board reads it: an entry that is not a map, or holds a state or
    // colour the game cannot have, reads as an empty cell.
    static void readRecordEntry(const kovrat::Variant& entry, int& num, int& type);
    // Shows a record entry on its cell, and lists the cell when it holds a preview ball.
    void restoreCell(LineCell* cell, const kovrat::Variant& entry);
};
