// The record of finished games, kept in a file of its own in the writable directory: the last
// thousand games and the best ten of all time, plus the totals of the games let go, so that the
// statistics still count every game. Written only when a game ends, with one atomic replacement
// by the writer thread that the settings use, in the order the two were handed over: the
// history of a finished game reaches the disk before the settings that forget the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/GameRecord.h"

namespace kovrat {
class AsyncFileWriter;
}

class GameHistory {
public:
    static constexpr const char* kFileName = "games.txt";
    static constexpr size_t kKeepRecent = 1000;
    static constexpr size_t kKeepBest = 10;

    // What the games no longer listed add up to.
    struct Earlier {
        int64_t games = 0;
        int64_t scoreSum = 0;
        int64_t seconds = 0;
        int64_t moves = 0;
        GameRecord::RunCounts runs{};
    };

    // The history of one board (by its rules' id) in the current writable directory, read on
    // first use and read again when the directory has changed since. Never null; without a
    // writable directory it lives in memory. Each board keeps a file of its own (fileName), so
    // that a board's games keep its own bounds and the classic board's file stays as it always
    // was.
    static GameHistory* getInstance(const std::string& rules = GameRecord::kClassic);
    // Forgets the instances; the next getInstance reads the files again, as a restart would.
    static void destroyInstance();
    // "games.txt" for the classic board, "games-<id>.txt" for another.
    static std::string fileName(const std::string& rules);

    // Who may change the file: the copy of the game that holds the folder, or a reader that
    // leaves the folder as it found it (a second copy, `--scores`).
    enum class Access { Owner, ReadOnly };

    // Reads the file at the path (empty: nothing is read or written). A missing file is an empty
    // history; a damaged one is set aside as "<path>.damaged-<date>-<time>" (the newest five
    // stay, see DamagedFile), logged, and the history starts empty. A file that cannot be read
    // (permissions, a folder or FIFO in its place) is not damaged: it is left alone, and so is a
    // damaged one that could not be set aside or that a reader found; then nothing is written
    // over it, and the games of this run are kept in memory. Nothing here stops the game.
    explicit GameHistory(std::string path, Access access = Access::Owner);
    // Whatever was handed to the writer reaches the disk first.
    ~GameHistory();

    // Appends a finished game, lets go of the games beyond the bounds and hands the file's new
    // contents to the writer thread. False (and a log line) when the file is not written at all
    // (no writable directory, a history left as it is); a write that fails on the disk is logged
    // by the writer and seen in waitWritten. The game is kept in memory all the same.
    bool add(const GameRecord& game);
    // The last game again, as it ended after all (play went on after an undo at its end); the
    // same as add on an empty history.
    bool replaceLast(const GameRecord& game);
    // A game that ended: its earlier record (the one of the same identity) is replaced, as it
    // ended after all; without one it is added.
    bool record(const GameRecord& game);
    // Whether a record of the game of that identity is kept.
    bool holds(const std::string& identity) const;

    // Blocks until the writer has nothing of this history left to write; true when the last
    // contents handed over are on disk (also when none were).
    bool waitWritten();

    // Oldest first: the last kKeepRecent games, and any older game still among the best kKeepBest.
    const std::vector<GameRecord>& games() const { return games_; }
    const Earlier& earlier() const { return earlier_; }
    const std::string& path() const { return path_; }
    // Why the games added are not written to the file, in a few words; empty when they are.
    const std::string& notWritten() const { return notWritten_; }
    // What the player is told of: why the last game added did not reach the file, in a few words
    // ("the disk is full"; a history left as it is), or empty when it did, or when nothing this
    // copy may write is amiss (a copy that does not hold the folder is told so by the settings).
    // A write that failed is tried again with the next game.
    std::string problem() const;
    // The problem of the instances read so far (the first board's that has one); none is read
    // for it.
    static std::string currentProblem();

    // The file's text for this history, and the reverse: false (with the reason) when the text is
    // not a whole history file.
    std::string toText() const;
    static bool fromText(const std::string& text, std::vector<GameRecord>& games, Earlier& earlier,
                         std::string& why);

private:
    void load(Access access);
    void trim();
    bool save();

    std::string path_;
    std::string notWritten_;
    bool readOnly_ = false;  // notWritten_ is that this copy does not hold the folder
    // Made with the first write; its destruction writes what still waits. Its status holds the
    // last write's failure.
    std::unique_ptr<kovrat::AsyncFileWriter> writer_;
    std::vector<GameRecord> games_;
    Earlier earlier_;
};
