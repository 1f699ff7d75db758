// The rules of the game on a position, with no drawing and no engine: the deal, a move with its
// route, line checks and spawning, the record of the position a resume or an undo goes back to,
// undo and the clock. Random numbers come from the source each operation is given.
#pragma once

#include <climits>
#include <vector>

#include "game/model/Position.h"
#include "game/model/RandomSource.h"
#include "game/model/Rules.h"
#include "game/model/TurnResult.h"
#include "pathfinding/WalkGrid.h"

// One entry of the stored record: a cell's state and colour as numbers. `valid` is false for an
// entry that could not be read at all (it then reads as an empty cell).
struct RecordEntry {
    int type = EMPTY;
    int num = 0;
    bool valid = true;
};

class GameModel {
public:
    explicit GameModel(const Rules& rules = Rules());

    const Rules& rules() const { return rules_; }
    const Position& position() const { return position_; }

    // A fresh game: an empty board, score and clock at 0, an empty record, no undo.
    void newGame();
    // The position of a stored record: entries beyond the board are ignored, missing ones and
    // ones that hold a state or colour the game cannot have are empty cells. The preview balls
    // are listed in board order. The record becomes the undo point; there is no undo yet.
    void load(const std::vector<RecordEntry>& record, int score, int playTime);
    // After `load`: the position the player left, stored next to the record, goes on the board
    // (read as `load` reads a record) while the loaded record stays the undo point. The preview
    // balls keep the stored placing order as far as it names them, each once; any it leaves out
    // follow in board order. Undo is available as it was when the position was stored.
    void resumeAt(const std::vector<RecordEntry>& cells, const std::vector<int>& previewOrder,
                  int score, int playTime, bool canUndo);
    // Only the clock of a stored game whose board could not be read.
    void setPlayTime(int seconds) { position_.playTime = seconds; }

    // The opening balls and preview balls of a new game on its empty board; the dealt position
    // becomes the record.
    Deal deal(RandomSource& random);
    // The route of the ball on `from` to `to`: the cells after the start up to the target, empty
    // when the move is impossible.
    std::vector<int> route(int from, int to) const;
    // The cells the ball on `from` can be sent to, true by index: those route() finds a route to,
    // found in one flood over the board.
    std::vector<bool> reachable(int from) const;
    // Sends the ball on `from` to `to` and plays the whole turn: the position before it becomes
    // the record and the undo point, then lines, or the displaced preview ball and the spawn.
    TurnResult move(int from, int to, RandomSource& random);

    // Removes the runs through a cell that has just become a ball and adds their points.
    Removal checkEat(int index);
    // A uniformly chosen empty cell, or −1 when there is none (then nothing is drawn).
    int randomInitCell(RandomSource& random) const;
    // Announces the next preview balls, then grows the present ones, each checked for lines.
    SpawnResult randomNewBall(RandomSource& random);
    bool isBoardFull() const;

    // The record: the position at the start of the last move (or of the deal, or as loaded),
    // with the score and clock of that moment. It is what is stored and what undo restores.
    const Position& record() const { return record_; }
    std::vector<RecordEntry> recordEntries() const;
    // Copies one cell of the position into the record.
    void updateSaveCell(int index);
    // Takes the whole position into the record.
    void takeRecord();

    bool canUndo() const { return canUndo_; }
    // Back to the record's board and score (the clock keeps running); once per move.
    bool undo();

    // One second of play. A clock resumed from a stored value stops at the end of its range
    // instead of overflowing.
    void tick() {
        if (position_.playTime < INT_MAX) ++position_.playTime;
    }

    WalkGrid walkGrid() const;

private:
    // The cells of a stored record, as `load` and `resumeAt` read it.
    std::vector<Cell> cellsOf(const std::vector<RecordEntry>& record) const;
    void clearUndo() { canUndo_ = false; }

    Rules rules_;
    Position position_;
    Position record_;
    bool canUndo_ = false;
};
