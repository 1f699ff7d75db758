// The session's commands: the gate, then what each one does to the game. A move is played by the
// rules at once; the ball's walk is the screen's, and the session only waits for its arrival.
#include "game/PlaySession.h"

#include <algorithm>

using Kind = PlaySession::Command::Kind;
using Played = PlaySession::Outcome::Kind;

PlaySession::PlaySession(RandomSource& unseeded, const Rules& rules)
    : unseeded_(unseeded),
      game_(rules),
      random_(std::nullopt, &unseeded),
      randomBeforeTurn_(random_),
      cursor_(rules.index(rules.boardSize / 2, rules.boardSize / 2)) {}

PlaySession::Phase PlaySession::phase() const {
    if (paused_) return Phase::Paused;
    if (pending_) return Phase::Moving;
    if (panel_ == Panel::Over) return Phase::Over;
    if (selected_ >= 0) return Phase::Selected;
    return Phase::Idle;
}

bool PlaySession::accepts(Kind kind) const {
    // Nothing on the board or the bars acts while a ball walks or the pause panel is open, nor
    // before there is a board. The panels' own buttons always work.
    const bool boardOpen = !paused_ && !pending_ && started_;
    switch (kind) {
        case Kind::Touch:
        case Kind::Select:
        case Kind::MoveTo:
        case Kind::Deselect:
        case Kind::CursorPress:
            return boardOpen;
        case Kind::Undo:
            return boardOpen && game_.canUndo();
        case Kind::Skin:
            return boardOpen && skinReady_;
        case Kind::CursorUp:
        case Kind::CursorDown:
        case Kind::CursorLeft:
        case Kind::CursorRight:
        case Kind::CursorTo:
            return !paused_;
        case Kind::AskNewGame:
            // Also from the pause panel.
            return boardOpen || (paused_ && panel_ == Panel::Pause);
        case Kind::Help:
            // Over the board, or over the pause panel; not while a ball walks.
            return !pending_ || paused_;
        case Kind::Options:
            return paused_ && panel_ == Panel::Pause;
        case Kind::Pause:
        case Kind::Resume:
        case Kind::NewGame:
        case Kind::Sound:
        case Kind::Quit:
            return true;
        case Kind::PanelAside:
            return panel_ == Panel::Over;
        case Kind::Hint:
            // A full board has no move to suggest.
            return boardOpen && !game_.isBoardFull();
    }
    return false;
}

PlaySession::Outcome PlaySession::command(const Command& command) {
    Outcome out;
    if (!accepts(command.kind)) return out;
    // The next command, whatever it is, takes a hint off the board (or drops one on its way).
    clearHint();
    switch (command.kind) {
        case Kind::CursorPress:
            return touch(cursor_);
        case Kind::Touch:
            return touch(command.cell);
        case Kind::Select:
            if (!onBoard(command.cell) || game_.position().at(command.cell).type != BALL) {
                return out;
            }
            return select(command.cell);
        case Kind::MoveTo:
            if (!onBoard(command.cell) || selected_ < 0 ||
                game_.position().at(command.cell).type == BALL) {
                return out;
            }
            return requestMove(command.cell);
        case Kind::Deselect:
            if (selected_ < 0) return out;
            out.kind = Played::Deselected;
            out.cell = selected_;
            selected_ = -1;
            return out;
        case Kind::Undo:
            return undo();
        case Kind::Skin:
            // The selected ball's own sparkle goes with the skin's reload.
            selected_ = -1;
            skinReady_ = false;
            out.kind = Played::SkinChanged;
            return out;
        case Kind::Pause:
            paused_ = true;
            // Over the game-over panel no pause panel opens; the game stands still all the same.
            out.panelOpened = panel_ == Panel::None;
            if (out.panelOpened) panel_ = Panel::Pause;
            out.kind = Played::Paused;
            return out;
        case Kind::Resume:
            // A ball that was on its way when the game was paused keeps the board closed until
            // it arrives.
            paused_ = false;
            panel_ = Panel::None;
            out.kind = Played::Resumed;
            return out;
        case Kind::NewGame:
            paused_ = false;
            panel_ = Panel::None;
            out.kind = Played::NewGame;
            return out;
        case Kind::CursorUp:
            return moveCursor(0, -1);
        case Kind::CursorDown:
            return moveCursor(0, 1);
        case Kind::CursorLeft:
            return moveCursor(-1, 0);
        case Kind::CursorRight:
            return moveCursor(1, 0);
        case Kind::CursorTo:
            // Only a change is news: a finger held still reports the same cell again and again.
            if (!onBoard(command.cell) || command.cell == cursor_) return out;
            cursor_ = command.cell;
            out.kind = Played::CursorMoved;
            out.cell = cursor_;
            return out;
        case Kind::AskNewGame:
            // With the game over there is nothing to lose; an undo under the game-over panel
            // brought the game back, and that one is asked about as any game in progress.
            if (phase() == Phase::Over && ended_) return this->command(Command::of(Kind::NewGame));
            out.kind = Played::AskNewGame;
            return out;
        case Kind::Help:
            out.kind = Played::Help;
            return out;
        case Kind::Options:
            out.kind = Played::Options;
            return out;
        case Kind::Sound:
            out.kind = Played::Sound;
            return out;
        case Kind::Quit:
            out.kind = Played::Quit;
            return out;
        case Kind::PanelAside:
            out.kind = Played::PanelAside;
            return out;
        case Kind::Hint:
            hintWanted_ = true;
            out.kind = Played::HintAsked;
            return out;
    }
    return out;
}

bool PlaySession::showHint(int from, int to) {
    if (!hintWanted_ || !onBoard(from) || !onBoard(to)) return false;
    const Position& p = game_.position();
    if (p.at(from).type != BALL || p.at(to).type == BALL || game_.route(from, to).empty()) {
        return false;
    }
    hintWanted_ = false;
    hint_ = Hint{from, to};
    tally_.countHint();
    return true;
}

PlaySession::Outcome PlaySession::touch(int cell) {
    if (!onBoard(cell)) return Outcome();
    // A click moves the keyboard's cursor there too.
    cursor_ = cell;
    Outcome out;
    if (game_.position().at(cell).type == BALL) {
        if (cell == selected_) {
            // Touching the selected ball again puts it down.
            out.kind = Played::PutDown;
            out.cell = cell;
            selected_ = -1;
        } else {
            out = select(cell);
        }
    } else if (selected_ >= 0) {
        out = requestMove(cell);
    } else {
        out.kind = Played::Touched;
    }
    out.touched = cell;
    return out;
}

PlaySession::Outcome PlaySession::select(int cell) {
    Outcome out;
    out.cell = cell;
    if (cell == selected_) {
        out.kind = Played::Reselected;
        return out;
    }
    out.kind = Played::Selected;
    out.previous = selected_;
    selected_ = cell;
    return out;
}

PlaySession::Outcome PlaySession::requestMove(int target) {
    Outcome out;
    out.cell = target;
    out.previous = selected_;
    if (game_.route(selected_, target).empty()) {
        // The ball stays selected.
        out.kind = Played::MoveRefused;
        return out;
    }
    // The position before the move: the stored game and the undo point.
    markUndoPoint();
    randomBeforeTurn_ = random_;
    pending_ = std::make_unique<TurnResult>(game_.move(selected_, target, random_));
    tally_.countTurn(*pending_);
    selected_ = -1;
    out.kind = Played::MoveStarted;
    out.turn = pending_.get();
    return out;
}

PlaySession::Outcome PlaySession::undo() {
    Outcome out;
    if (!game_.undo()) return out;
    // Counted, and a seeded game's source goes back with the board, so the same move made again
    // gives the same turn.
    tally_.countUndo();
    random_ = randomBeforeTurn_;
    selected_ = -1;
    ended_ = false;
    // The position and the undo point both: leaving now must not bring the undone move back.
    markUndoPoint();
    out.kind = Played::Undone;
    return out;
}

PlaySession::Outcome PlaySession::moveCursor(int dColumn, int dRow) {
    const Rules& rules = game_.rules();
    const int column = std::min(std::max(rules.column(cursor_) + dColumn, 0), rules.boardSize - 1);
    const int row = std::min(std::max(rules.row(cursor_) + dRow, 0), rules.boardSize - 1);
    cursor_ = rules.index(column, row);
    Outcome out;
    out.kind = Played::CursorMoved;
    out.cell = cursor_;
    return out;
}

void PlaySession::markUndoPoint() {
    game_.takeRecord();
    undoPointGame_ = currentGame();
}

std::unique_ptr<TurnResult> PlaySession::arrive() {
    return std::move(pending_);
}

bool PlaySession::endGame(bool& pauseClosed) {
    ended_ = true;
    // The pause panel was opened while the final move was still on its way: the end of the game
    // takes its place, or the player would be left with a full board and no result.
    pauseClosed = panel_ == Panel::Pause;
    if (pauseClosed) {
        panel_ = Panel::None;
        paused_ = false;
    }
    if (panel_ != Panel::None) return false;
    panel_ = Panel::Over;
    return true;
}

bool PlaySession::tick() {
    // A full board is a game over: its time is the one recorded, until an undo takes it back.
    if (paused_ || game_.isBoardFull()) return false;
    game_.tick();
    return true;
}

void PlaySession::startTally(std::optional<uint32_t> seed) {
    ended_ = false;
    tally_.start(seed, game_.rules().id);
    random_ = GameRandom(seed, &unseeded_);
    randomBeforeTurn_ = random_;
}

void PlaySession::newGame(const Rules& rules, std::optional<uint32_t> seed) {
    setRules(rules);
    startTally(seed);
    game_.newGame();
}

void PlaySession::setRules(const Rules& rules) {
    if (rules.id == game_.rules().id && rules.cellCount() == game_.rules().cellCount()) return;
    game_ = GameModel(rules);
    cursor_ = rules.index(rules.boardSize / 2, rules.boardSize / 2);
    selected_ = -1;
    pending_.reset();
}

Deal PlaySession::deal() {
    const Deal dealt = game_.deal(random_);
    markUndoPoint();
    return dealt;
}

void PlaySession::resumeEmpty(int playTime, std::optional<uint32_t> seed) {
    startTally(seed);
    game_.newGame();
    game_.setPlayTime(playTime);
}

bool PlaySession::resume(const SavedGame& saved, std::optional<uint32_t> seed) {
    const Rules* board = Rules::preset(saved.rules);
    setRules(board ? *board : Rules());
    startTally(seed);
    const SavedGame::Stored& undoPoint = saved.undoPoint;
    game_.load(undoPoint.record, undoPoint.score, undoPoint.playTime);
    restoreTally(saved.undoPointGame, saved.hasLeft ? &saved.leftGame : nullptr);
    if (saved.hinted) tally_.countHint();
    undoPointGame_ = saved.undoPointGame;
    if (!saved.hasLeft) return false;
    const SavedGame::Stored& left = saved.left;
    game_.resumeAt(left.record, left.previews, left.score, left.playTime, saved.canUndo);
    return true;
}

void PlaySession::restoreTally(const std::string& undoPointGame, const std::string* leftGame) {
    uint64_t draws = 0;
    // A game stored before the count existed, or a damaged count, resumes with a fresh count and
    // the unseeded source.
    if (!tally_.restore(undoPointGame, draws)) {
        tally_.start(std::nullopt, game_.rules().id);
        random_ = GameRandom(std::nullopt, &unseeded_);
    } else if (tally_.record().seed) {
        random_ = GameRandom::resumed(*tally_.record().seed, draws);
    } else {
        random_ = GameRandom(std::nullopt, &unseeded_);
    }
    randomBeforeTurn_ = random_;
    // The position left, a move on from the undo point: its count, and a seeded source where
    // that move left it; undo goes back to the undo point's. A count of another seed (or none)
    // is not this game's, and the undo point's stays.
    if (!leftGame) return;
    const std::optional<uint32_t> seed = tally_.record().seed;
    GameTally left = tally_;
    if (!left.restoreAfterTurn(*leftGame, draws) || left.record().seed != seed) return;
    tally_ = left;
    if (seed) random_ = GameRandom::resumed(*seed, draws);
}

void PlaySession::startBoard() {
    selected_ = -1;
    // A hint belongs to the board it was asked on.
    clearHint();
    // A turn still on its way belongs to the old board: its picture is never played.
    pending_.reset();
    started_ = true;
}

void PlaySession::loadBoard(const std::vector<RecordEntry>& record, int score, int playTime) {
    game_.load(record, score, playTime);
}
