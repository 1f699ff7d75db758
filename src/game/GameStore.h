// The game in the settings and in the history: one place that decides what is written when.
// Two positions of one game are stored: the undo point under the keys the game has always used
// ("KEY_LOAD", "KEY_LOAD_TIME", "KEY_CURSCORE": the position at the start of the last move, with
// "KEY_LOAD_GAME" its count) and the position the player left under keys of its own, so that a
// resume shows the board as it was on the screen and undo still goes back one move. A settings
// file without the newer keys resumes its undo point, as it always did. A finished game goes into
// the history, and its score against the best.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "game/PlaySession.h"
#include "game/SavedGame.h"

class GameStore {
public:
    // Settings keys of the position the player left (the undo point keeps the old ones).
    static constexpr const char* kPosition = "KEY_POSITION";             // record text
    static constexpr const char* kPositionNext = "KEY_POSITION_NEXT";    // preview cells, JSON
    static constexpr const char* kPositionTime = "KEY_POSITION_TIME";    // seconds
    static constexpr const char* kPositionScore = "KEY_POSITION_SCORE";  // scrambled score
    static constexpr const char* kPositionUndo = "KEY_POSITION_UNDO";    // undo available
    static constexpr const char* kPositionBase = "KEY_POSITION_BASE";    // which undo point
    static constexpr const char* kPositionGame = "KEY_POSITION_GAME";    // the game's count
    // Of the undo point: which undo point its count and the game's identity were written with
    // (an older copy that plays on from the same file writes the undo point alone).
    static constexpr const char* kLoadBase = "KEY_LOAD_BASE";
    static constexpr const char* kGameId = "KEY_GAME_ID";  // the game's identity
    // The game in progress was played with a hint (for a game of either position).
    static constexpr const char* kHinted = "KEY_LOAD_HINTED";
    // The id of the stored game's board; a file without it holds a classic game.
    static constexpr const char* kRules = "KEY_RULES";

    // The settings key of a board's best score: "KEY_HIGHSCORE" for the classic board, as it has
    // always been, "KEY_HIGHSCORE_<ID>" for another.
    static std::string bestKey(const std::string& rules);

    // A record's entries as the model reads them: an entry that is not a map cannot be read.
    static std::vector<RecordEntry> entriesOf(const kovrat::VariantVector& record);
    // The stored form of a board: one {"TYPE", "NUM"} map per cell, row-major.
    static kovrat::VariantVector recordOf(const std::vector<Cell>& cells);
    // The record in a stored text, or false with the damage in a few words ("not JSON", ...).
    // A record is a non-empty JSON list of maps; its length is not checked here (the model fills
    // up a short one with empty cells).
    static bool readRecord(const std::string& text, kovrat::VariantVector& record,
                           std::string& damage);

    // A game is stored that a resume can show; a stored text that does not read as a record, or
    // a board this copy of the game does not know, logs one line naming the damage.
    static bool hasStoredGame();
    // The stored game, or false when none can be read (`saved` is then left as it was). The
    // left position is not used when it is missing, damaged, or was written for another undo
    // point than the one stored (each logs one line); nor are the undo point's count and the
    // game's identity when they were written for another undo point (a file without their
    // base, from before there was one, keeps its count).
    static bool read(SavedGame& saved);

    // The moments of a game, each with what it writes.
    // A new game: its score is 0 from now (written with its deal), and an identity of its own,
    // so that it is not recorded yet.
    void newGame();
    // The stored game goes into the session; with nothing readable an empty board keeps the
    // stored clock. A game stored by an older copy (or with a position that could not be used)
    // is given a position left at once, so that its clock is kept from now on.
    void resume(PlaySession& session, std::optional<uint32_t> seed);
    // The undo point just marked (a deal, a move's start, an undo) is the position too: a resume
    // before the coming move ends shows it, and has nothing to undo. Undo point, clock, score,
    // count and position reach the disk in one replacement of the file, so a crash cannot pair a
    // score with another board.
    void storeGame(const PlaySession& session);
    // The position on the board (with its preview order, score, clock and whether undo is
    // available) as the one a resume shows; the undo point stays as it is.
    void storeCurrent(const PlaySession& session);
    // Only the clock of the stored position, so that leaving never turns it back; nothing when
    // no game is stored.
    void storeClock(const PlaySession& session);
    // A hint was shown: the stored game is marked as played with one at once, so that leaving
    // right away does not lose the mark.
    void storeHinted(const PlaySession& session);

    // Game over: the game's record in its board's history, with the skin it ended in, then the
    // best score of its board and the stored game let go (a finished game is not offered for
    // resume). A game that ends again (after an undo, a resume, a restart, or a crash before the
    // stored game was let go) replaces its own record: the identity stored with it says which.
    struct Finished {
        int score = 0;
        int best = 0;          // after this game
        bool newBest = false;  // it beat the best stored before it
    };
    Finished finishGame(const PlaySession& session, int skin);
    // A game left for a new one goes into the history as unfinished, so that nothing a player did
    // vanishes without a trace: not when it has a record already (it ended), nor when nothing was
    // played in it. No best score, and the stored game stays until the new one replaces it.
    void abandon(const PlaySession& session, int skin);
    // The same for the stored game, from a screen where it is not in play (the menu, the scores),
    // in the skin the board shows.
    static void abandonStored();

private:
    // Writes the position the player sees with the game's count at that position, and the undo
    // point with it when one is given, with the board's id and whether a hint was shown, to the
    // settings and to disk in one flush.
    static void store(const std::string& rules, const Position* undoPoint, const Position& position,
                      bool canUndo, bool hinted, const std::string& game);
    // Record and position go, the stored score becomes 0.
    static void forget();

    std::string identity_;  // of the game in play, stored with it
};
