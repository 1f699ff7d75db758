// One game in play, without drawing: the rules' position, the game's random source and its tally,
// what input means now (selection, cursor, pause, the panel over the board) and the one way in for
// commands. A command returns what it did, for the screen to play on the cells and for the store
// to write. The screen tells the session when a walking ball has arrived and when the skin's
// cool-down is over: animation decides when input reopens, never what the rules do. Nothing here
// knows the engine, so the command tests and the golden games run on a session alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/GameRandom.h"
#include "game/GameTally.h"
#include "game/SavedGame.h"
#include "game/model/GameModel.h"

class PlaySession {
public:
    // What the session takes input for. Over: the game-over panel is shown; the board below it
    // still takes touches, undo and the skin button, as the game always allowed.
    enum class Phase { Idle, Selected, Moving, Paused, Over };
    // The panel over the board.
    enum class Panel { None, Pause, Over };

    // Everything a player can ask of the game, from a finger, a key or a button.
    struct Command {
        enum class Kind {
            Touch,   // a cell is touched: select its ball, or send the selected ball there
            Select,  // select the ball on a cell
            MoveTo,  // send the selected ball to a cell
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
            CursorTo,     // the cursor onto a cell: where a finger held on the board is now
            AskNewGame,   // a new game, after a question while a game is in progress
            Help,         // the keys, over the board or the pause panel
            Options,      // the options, over the pause panel
            Sound,        // sound on or off
            Quit,         // the game ends; the game in progress stays stored
            PanelAside,   // move the game-over panel aside to show the final board, or back
            Hint,         // show a good move, without playing it
        };
        Kind kind;
        int cell = -1;  // for Touch, Select, MoveTo and CursorTo

        static Command touch(int cell) { return {Kind::Touch, cell}; }
        static Command select(int cell) { return {Kind::Select, cell}; }
        static Command moveTo(int cell) { return {Kind::MoveTo, cell}; }
        static Command cursorTo(int cell) { return {Kind::CursorTo, cell}; }
        static Command of(Kind kind) { return {kind, -1}; }
    };

    // What a command did, for the screen to play. The session's state has changed already.
    struct Outcome {
        enum class Kind {
            Refused,      // not taken: nothing changed
            Touched,      // a touch with nothing to do on its cell
            Selected,     // the ball on `cell` is selected; the one on `previous` (if any) is not
            Reselected,   // the selected ball was selected again and stays so
            PutDown,      // the selected ball on `cell` was touched again and put down
            Deselected,   // the selected ball on `cell` was put down
            MoveRefused,  // no free route leads from the selected ball on `previous` to `cell`
            MoveStarted,  // the rules played `turn`: its ball walks from `previous` to `cell`
            Undone,       // the board and score of the undo point are back
            SkinChanged,  // the next skin; the selection went with it
            Paused,       // the game stands still, under the pause panel when `panelOpened`
            Resumed,      // the game goes on; the panel shown, if any, closes
            NewGame,      // a new game is to be dealt; the panel shown, if any, closes
            CursorMoved,  // the keyboard's cursor is on `cell`
            AskNewGame,   // the question whether to leave the game in progress
            Help,
            Options,
            Sound,
            Quit,
            PanelAside,  // the game-over panel moves aside, or back
            HintAsked,   // a good move is wanted for the position: the screen asks the solver
        };
        Kind kind = Kind::Refused;
        // The cell a touch (or the cursor's press) landed on: it flashes, and the cursor is there.
        int touched = -1;
        int cell = -1;
        int previous = -1;
        bool panelOpened = false;
        // MoveStarted: the turn, held by the session until the ball arrives.
        const TurnResult* turn = nullptr;

        bool taken() const { return kind != Kind::Refused; }
    };

    // Unseeded games draw from `unseeded` (not owned: the engine's source on the screen, a seeded
    // one in tests).
    explicit PlaySession(RandomSource& unseeded, const Rules& rules = Rules());
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Whether the phase lets a command through: the input gate, in one place.
    bool accepts(Command::Kind kind) const;
    // The one way in for input. A command that the phase does not allow (a touch while a ball
    // moves or the pause panel is open, undo with nothing to take back, ...) changes nothing
    // and is Refused.
    Outcome command(const Command& command);
    Phase phase() const;

    const GameModel& game() const { return game_; }
    const Rules& rules() const { return game_.rules(); }
    // The game in progress as its record in the history will read, and its random source.
    const GameRecord& tally() const { return tally_.record(); }
    const GameRandom& random() const { return random_; }
    // The selected ball's cell, or −1.
    int selected() const { return selected_; }
    // The cell under the keyboard's cursor.
    int cursor() const { return cursor_; }
    bool paused() const { return paused_; }
    // A moved ball is on its way: the rest of its turn is not shown yet.
    bool moving() const { return pending_ != nullptr; }
    Panel panel() const { return panel_; }
    bool skinReady() const { return skinReady_; }

    // A hint: the move the solver suggests, shown on the board until the next command.
    struct Hint {
        int from = -1;
        int to = -1;
    };
    // A hint was asked for and its answer is still wanted (no command came since).
    bool hintWanted() const { return hintWanted_; }
    // The solver's answer to the hint asked for: shown when it is still wanted and a move the
    // rules allow now; the game then counts as played with a hint (for good: undo, resume and
    // its record in the history keep it). False, and nothing changes, otherwise.
    bool showHint(int from, int to);
    // The hint on the board, if any.
    const std::optional<Hint>& hint() const { return hint_; }
    // Starting a game. A new one: an empty board of the rules given (or of the rules played
    // now), score and clock at 0, a fresh count, its source seeded or not; the cursor is in the
    // middle. Then deal() draws its opening balls and preview balls.
    void newGame(const Rules& rules, std::optional<uint32_t> seed);
    void newGame(std::optional<uint32_t> seed) { newGame(game_.rules(), seed); }
    Deal deal();
    // The stored game on its board, its count and its seeded source put back where the position
    // left stands (the undo point's count when the left position's is not this game's; the
    // classic board for a board id that names none). True when the left position was taken,
    // false when the game resumes at its undo point.
    bool resume(const SavedGame& saved, std::optional<uint32_t> seed);
    // Nothing readable was stored: an empty board with the stored clock.
    void resumeEmpty(int playTime, std::optional<uint32_t> seed);
    // The board is laid out afresh: no selection and no turn on its way, and input opens.
    void startBoard();
    // Replaces the position by a stored record's, as a resume reads it (for tests and tools
    // that set up a board); score and clock as given, nothing else changes.
    void loadBoard(const std::vector<RecordEntry>& record, int score, int playTime);

    // The undo point: the position now becomes it, with the game's count in its stored form
    // (what undo goes back to, and what the store writes as the undo point). A move marks it
    // by itself before the rules play it, an undo and a deal after.
    void markUndoPoint();
    const std::string& undoPointGame() const { return undoPointGame_; }
    // The count as it stands, in the same form.
    std::string currentGame() const { return tally_.stored(random_.draws()); }

    // The walking ball has arrived: its turn, whose rest is shown now (null when none walked).
    std::unique_ptr<TurnResult> arrive();
    // The skin button works again.
    void skinCooledDown() { skinReady_ = true; }
    // A modal (help, a question) over the board holds the game, which comes back as it was.
    void openModal() { paused_ = true; }
    void closeModal() { paused_ = false; }
    // The board is full: the game-over panel takes the place of a pause panel opened while the
    // last ball walked. True when the game-over panel is to be shown (no other panel is).
    bool endGame(bool& pauseClosed);
    // One second of play, unless the game stands still or is over (an undo of the last move
    // brings the clock back).
    bool tick();

    // The rules' operations under the names the game's behaviour is told by, on this game's
    // source.
    Removal checkEat(int index) { return game_.checkEat(index); }
    int randomInitCell() { return game_.randomInitCell(random_); }
    SpawnResult randomNewBall() { return game_.randomNewBall(random_); }
    void updateSaveCell(int index) { game_.updateSaveCell(index); }
    void setPlayTime(int seconds) { game_.setPlayTime(seconds); }

private:
    Outcome touch(int cell);
    Outcome select(int cell);
    Outcome requestMove(int target);
    Outcome undo();
    Outcome moveCursor(int dColumn, int dRow);
    void startTally(std::optional<uint32_t> seed);
    // Another board: a fresh model of its size, the cursor in its middle.
    void setRules(const Rules& rules);
    void restoreTally(const std::string& undoPointGame, const std::string* leftGame);
    bool onBoard(int cell) const { return cell >= 0 && cell < game_.rules().cellCount(); }
    void clearHint() {
        hintWanted_ = false;
        hint_.reset();
    }

    RandomSource& unseeded_;
    // The game: the truth of the board, score and clock.
    GameModel game_;
    // Where the game's random numbers come from, and where they stood before the last move.
    GameRandom random_;
    GameRandom randomBeforeTurn_;
    // Moves, undos and runs as the game's record in the history will read.
    GameTally tally_;
    std::string undoPointGame_;
    // The turn whose ball is on its way.
    std::unique_ptr<TurnResult> pending_;

    bool started_ = false;  // a board is laid out
    int selected_ = -1;
    int cursor_;  // from the centre
    bool paused_ = false;
    Panel panel_ = Panel::None;
    // The game has ended and no undo has brought it back (the game-over panel may stay).
    bool ended_ = false;
    // False for a short while after each skin change.
    bool skinReady_ = true;
    bool hintWanted_ = false;
    std::optional<Hint> hint_;
};
