// The game as the settings keep it. Two positions of one game are stored: the undo point under the
// keys the game has always used ("KEY_LOAD", "KEY_LOAD_TIME", "KEY_CURSCORE": the position at the
// start of the last move), and the position the player left under keys of its own, so that a
// resume shows the board as it was on the screen and undo still goes back one move. A settings
// file without the newer keys resumes its undo point, as it always did.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Variant.h"

// One position: the board record, the preview cells in the order they were placed, score and
// clock.
struct StoredPosition {
    kovrat::VariantVector record;  // one {"TYPE", "NUM"} map per cell, row-major
    std::vector<int> previews;     // indices of the cells that hold preview balls
    int score = 0;
    int playTime = 0;  // whole seconds
};

class StoredGame {
public:
    static constexpr size_t kCells = 81;

    // Settings keys of the position the player left (the undo point keeps the old ones).
    static constexpr const char* kPosition = "KEY_POSITION";             // record text
    static constexpr const char* kPositionNext = "KEY_POSITION_NEXT";    // preview cells, JSON
    static constexpr const char* kPositionTime = "KEY_POSITION_TIME";    // seconds
    static constexpr const char* kPositionScore = "KEY_POSITION_SCORE";  // scrambled score
    static constexpr const char* kPositionUndo = "KEY_POSITION_UNDO";    // undo available
    static constexpr const char* kPositionBase = "KEY_POSITION_BASE";    // which undo point

    // What a resume shows: the position the player left, the undo point and whether undo was
    // available.
    struct Resume {
        StoredPosition position;
        StoredPosition undoPoint;
        bool canUndo = false;
    };

    // A record entry as the board reads it: an entry that is not a map, or holds a state or
    // colour the game cannot have, reads as an empty cell.
    static void readEntry(const kovrat::Variant& entry, int& num, int& type);
    // The record in a stored text, or false with the damage in a few words ("not JSON", ...).
    // A record is a non-empty JSON list of maps; its length is not checked here.
    static bool readRecord(const std::string& text, kovrat::VariantVector& record,
                           std::string& damage);
    // A record of exactly one entry per cell: a short one is filled up with empty cells, entries
    // beyond the board are dropped.
    static void padRecord(kovrat::VariantVector& record);
    // The cells of a (padded) record that hold preview balls, in board order.
    static std::vector<int> previewsOf(const kovrat::VariantVector& record);

    // A game is stored that a resume can show; a stored text that does not read as a record
    // logs one line naming the damage.
    static bool hasStoredGame();
    // The stored game, or false when none can be read (`resume` is then left as it was). The
    // left position falls back to the undo point when it is missing, damaged, or was written for
    // another undo point than the one stored.
    static bool read(Resume& resume);
    // The clock under "KEY_LOAD_TIME", which a resume of an unreadable record still takes.
    static int undoPointTime();

    // Writes the position the player sees, and the undo point with it when one is given, to the
    // settings and to disk in one flush.
    static void store(const StoredPosition* undoPoint, const StoredPosition& position,
                      bool canUndo);
    // Only the clock of the stored position, so that it never rolls back; nothing when no game
    // is stored.
    static void storeClock(int playTime);
    // A finished game is not offered: record and position go, the stored score becomes 0.
    static void forget();
};
