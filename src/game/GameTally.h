// The game in progress as its record in the history will read, counted from the rules' results:
// moves, undos, the runs removed by length, and the seed of a seeded game. Score, date, play time
// and skin are filled in when the game ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/model/TurnResult.h"
#include "services/GameRecord.h"

class GameTally {
public:
    // A new game on the board of that id, dealt from the seed or not.
    void start(std::optional<uint32_t> seed, const std::string& rules = GameRecord::kClassic);
    // A move the rules played: counted with every run it removed, at the target and where the
    // grown balls completed lines. The count before it is kept for undo; a refused move counts
    // nothing.
    void countTurn(const TurnResult& turn);
    // Undo takes the last turn's counts back and counts itself.
    void countUndo();
    // A hint was shown: the game is marked as played with one, and stays so (undo keeps it).
    void countHint();

    const GameRecord& record() const { return record_; }

    // The form kept with the stored game, with the random numbers its seeded source had drawn:
    // "MOVES UNDOS SEED DRAWS RUNS5 .. RUNS9", SEED "-" for a game dealt without one.
    std::string stored(uint64_t draws) const;
    // Reads that form back, on the board the tally was started on. A count stored before there
    // was one, or a damaged one, is refused: false, and nothing changes.
    bool restore(const std::string& text, uint64_t& draws);
    // The count of a position one move on from the one restored (the position the player left):
    // read as restore reads it, while the count undo goes back to stays the one restored.
    bool restoreAfterTurn(const std::string& text, uint64_t& draws);

private:
    GameRecord record_;
    GameRecord beforeTurn_;
};
