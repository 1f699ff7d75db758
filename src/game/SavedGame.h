// A stored game as the store reads it back, in plain data: its board, the undo point (the
// position at the start of the last move) and, when it can be used, the position the player
// left, each with the game's count in its stored form. The store knows the settings keys; the
// session resumes from this alone.
#pragma once

#include <string>
#include <vector>

#include "game/model/GameModel.h"

struct SavedGame {
    // One stored position as read: the record's entries, the preview cells in placing order (as
    // stored, not yet checked against the record), score and clock.
    struct Stored {
        std::vector<RecordEntry> record;
        std::vector<int> previews;
        int score = 0;
        int playTime = 0;
    };

    // The id of the board's rules; a game stored before boards had ids is a classic one.
    std::string rules = "classic";
    Stored undoPoint;
    // The game's count (moves, undos, runs, the seeded source's draws) at the undo point; empty
    // for a game stored before the count existed, or when the count stored is another game's.
    std::string undoPointGame;
    // Which game this is (see GameRecord::identity); empty when none was stored with it.
    std::string identity;
    bool hasLeft = false;
    Stored left;
    // The count at the position left, in the same form.
    std::string leftGame;
    bool canUndo = false;
    // The game was played with a hint.
    bool hinted = false;
};
