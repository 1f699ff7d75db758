// The game as the settings keep it. Two positions of one game are stored: the undo point under the
// keys the game has always used ("KEY_LOAD", "KEY_LOAD_TIME", "KEY_CURSCORE": the position at the
// start of the last move), and the position the player left under keys of its own, so that a
// resume shows the board as it was on the screen and undo still goes back one move. A settings
// file without the newer keys resumes its undo point, as it always did. The model reads what is
// read here (GameModel::load, GameModel::resumeAt); this is only the stored form.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "game/model/GameModel.h"

class StoredGame {
public:
    // Settings keys of the position the player left (the undo point keeps the old ones).
    static constexpr const char* kPosition = "KEY_POSITION";             // record text
    static constexpr const char* kPositionNext = "KEY_POSITION_NEXT";    // preview cells, JSON
    static constexpr const char* kPositionTime = "KEY_POSITION_TIME";    // seconds
    static constexpr const char* kPositionScore = "KEY_POSITION_SCORE";  // scrambled score
    static constexpr const char* kPositionUndo = "KEY_POSITION_UNDO";    // undo available
    static constexpr const char* kPositionBase = "KEY_POSITION_BASE";    // which undo point
    static constexpr const char* kPositionGame = "KEY_POSITION_GAME";    // the game's count

    // One stored position as read: the record's entries, the preview cells in placing order (as
    // stored, not yet checked against the record), score and clock.
    struct Stored {
        std::vector<RecordEntry> record;
        std::vector<int> previews;
        int score = 0;
        int playTime = 0;
    };
    // What a resume shows: the undo point, and the position the player left when it can be used.
    struct Resume {
        Stored undoPoint;
        bool hasLeft = false;
        Stored left;
        // The game's count (moves, undos, runs, the seeded source's draws) as it stood at the
        // position left, in the form "KEY_LOAD_GAME" keeps it for the undo point.
        std::string leftGame;
        bool canUndo = false;
    };

    // A record's entries as the model reads them: an entry that is not a map cannot be read.
    static std::vector<RecordEntry> entriesOf(const kovrat::VariantVector& record);
    // The stored form of a board: one {"TYPE", "NUM"} map per cell, row-major.
    static kovrat::VariantVector recordOf(const std::vector<Cell>& cells);
    // The record in a stored text, or false with the damage in a few words ("not JSON", ...).
    // A record is a non-empty JSON list of maps; its length is not checked here (the model fills
    // up a short one with empty cells).
    static bool readRecord(const std::string& text, kovrat::VariantVector& record,
                           std::string& damage);

    // A game is stored that a resume can show; a stored text that does not read as a record
    // logs one line naming the damage.
    static bool hasStoredGame();
    // The stored game, or false when none can be read (`resume` is then left as it was). The
    // left position is not used when it is missing, damaged, or was written for another undo
    // point than the one stored (each logs one line).
    static bool read(Resume& resume);
    // The clock under "KEY_LOAD_TIME", which a resume of an unreadable record still takes.
    static int undoPointTime();

    // Writes the position the player sees with the game's count at that position, and the undo
    // point with it when one is given, to the settings and to disk in one flush.
    static void store(const Position* undoPoint, const Position& position, bool canUndo,
                      const std::string& game);
    // Only the clock of the stored position, so that it never rolls back; nothing when no game
    // is stored.
    static void storeClock(int playTime);
    // A finished game is not offered: record and position go, the stored score becomes 0.
    static void forget();
};
