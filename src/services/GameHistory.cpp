// The history file: a header line, one line for the totals of the games let go, one "game" line a
// game (oldest first), and a closing count that exposes a file cut off on the way to the disk.
//
//   kovrat-games 1
//   earlier GAMES SCORES SECONDS MOVES RUNS5 RUNS6 RUNS7 RUNS8 RUNS9
//   game SCORE FINISHED SECONDS MOVES UNDOS SKIN SEED RUNS5 RUNS6 RUNS7 RUNS8 RUNS9 [MARK ...]
//   count N
//
// SEED is "-" for a game dealt without a seed. Every number is a whole number, none negative.
// Marks are "name=value" words after the fields, which later copies of the game may add to; one
// this copy does not know is kept as it is. Known: "unfinished=1", a game left for a new one;
// "id=", the game's identity; and "board=ID", the id of the board's rules, on a game of another
// board than the classic one (whose games are in a file of their own): a line without it is a
// classic game, as every line of a file written before there were boards is; "hint=1", a game in
// which the solver's hint was shown.
#include "services/GameHistory.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/runtime/AsyncFileWriter.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/DamagedFile.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "services/GameServices.h"
#include "services/ScoreTable.h"

using namespace kovrat;

namespace {

constexpr const char* kHeader = "kovrat-games 1";
// A full history is about 60 KB; refusing far more keeps a stray huge file out of memory.
constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

std::unique_ptr<GameHistory>& instanceSlot(const std::string& rules) {
    return GameServices::current().histories()[rules];
}

std::string historyPath(const std::string& rules) {
    const std::string dir = FileUtils::getInstance()->getWritablePath();
    return dir.empty() ? std::string() : dir + GameHistory::fileName(rules);
}

// A board's id as a game line may carry it: a lower-case letter, then letters and digits.
bool boardId(const std::string& word) {
    if (word.empty() || word.size() > 32 || word[0] < 'a' || word[0] > 'z') return false;
    for (char c : word) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// The words of one line, split at single spaces.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t space = line.find(' ', start);
        out.push_back(line.substr(start, space - start));
        if (space == std::string::npos) return out;
        start = space + 1;
    }
}

template <typename T>
bool number(const std::string& word, T& value) {
    if (word.empty()) return false;
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && value >= 0;
}

bool runCounts(const std::vector<std::string>& w, size_t from, GameRecord::RunCounts& runs) {
    for (size_t k = 0; k < runs.size(); ++k) {
        if (!number(w[from + k], runs[k])) return false;
    }
    return true;
}

constexpr const char* kUnfinished = "unfinished";
constexpr const char* kBoard = "board";
constexpr const char* kIdentity = "id";
constexpr const char* kHint = "hint";

// "name=value", the name of lower-case letters, digits and '-'; the value without spaces.
bool isMark(const std::string& word, std::string& name, std::string& value) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string::npos) return false;
    for (size_t i = 0; i < equals; ++i) {
        const char c = word[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    name = word.substr(0, equals);
    value = word.substr(equals + 1);
    return true;
}

// A space and the number: the history is written at the end of every game, so its thousand lines
// are put together without streams.
void appendNumber(std::string& out, int64_t value) {
    char digits[24];
    digits[0] = ' ';
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

std::string GameHistory::fileName(const std::string& rules) {
    return rules == GameRecord::kClassic ? kFileName : "games-" + rules + ".txt";
}

GameHistory* GameHistory::getInstance(const std::string& rules) {
    std::unique_ptr<GameHistory>& slot = instanceSlot(rules);
    const std::string path = historyPath(rules);
    if (!slot || slot->path() != path) {
        // As with the settings, only the copy of the game that holds the folder writes the
        // history (two copies would each replace the other's games), and it alone may clear away
        // what a write cut short left or set a damaged file aside.
        const SettingsStore* store = SettingsStore::getInstance();
        const bool owner = path.empty() || store->holdsFolder();
        if (!path.empty() && owner) AtomicFile::removeStaleTemporaries(path);
        slot = std::make_unique<GameHistory>(path, owner ? Access::Owner : Access::ReadOnly);
        if (!owner) {
            slot->readOnly_ = true;
            slot->notWritten_ = store->getSaveState().problem == SettingsStore::Problem::OtherCopy
                                    ? "another copy of the game is using the folder"
                                    : "the folder's lock cannot be taken";
        }
    }
    return slot.get();
}

void GameHistory::destroyInstance() {
    GameServices::current().histories().clear();
}

std::string GameHistory::currentProblem() {
    for (const auto& board : GameServices::current().histories()) {
        const std::string problem = board.second ? board.second->problem() : std::string();
        if (!problem.empty()) return problem;
    }
    return std::string();
}

std::string GameHistory::problem() const {
    if (readOnly_) return std::string();
    if (!notWritten_.empty()) return notWritten_;
    // The writer's last replacement of the file, which the writer thread may still be making.
    const int error = writer_ ? writer_->status().error : 0;
    return error != 0 ? SettingsStore::reasonFor(error) : std::string();
}

GameHistory::GameHistory(std::string path, Access access) : path_(std::move(path)) {
    load(access);
}

GameHistory::~GameHistory() = default;

bool GameHistory::waitWritten() {
    if (!writer_) return true;
    const AsyncFileWriter::Status status = writer_->wait();
    return status.written == status.submitted;
}

void GameHistory::load(Access access) {
    games_.clear();
    earlier_ = Earlier();
    if (path_.empty()) return;
    std::string text, why;
    const int error = FileUtils::readWholeFile(path_, text, kMaxFileSize);
    if (error == ENOENT) return;
    if (error == 0 && fromText(text, games_, earlier_, why)) {
        trim();
        return;
    }
    games_.clear();
    earlier_ = Earlier();
    if (error != 0 && error != EFBIG) {
        // Not damage: the file may be whole and only out of reach for now. Writing the games of
        // this run would replace it, so they stay in memory.
        why = error == FileUtils::kNotRegularFile ? "not a regular file" : std::strerror(error);
        klog("GameHistory: cannot read %s (%s); it is left as it is", path_.c_str(), why.c_str());
        notWritten_ = "the game history cannot be read (" + why + ")";
        return;
    }
    if (error == EFBIG) why = "too large";
    if (access == Access::ReadOnly) {
        klog("GameHistory: damaged game history %s (%s)", path_.c_str(), why.c_str());
        notWritten_ = "the game history is damaged";
        return;
    }
    // Set aside as the settings are, under a dated name (the newest five stay); it leaves its
    // own name, where the next game starts a new history.
    std::string aside;
    const int asideError = DamagedFile::setAside(path_, false, aside);
    if (asideError == 0) {
        klog("GameHistory: damaged game history set aside: %s (%s)", aside.c_str(), why.c_str());
        return;
    }
    // Never replaced while it is the only copy of what the player's games were.
    klog(
        "GameHistory: damaged game history could not be set aside: %s (%s; %s); it is left as "
        "it is",
        path_.c_str(), why.c_str(), std::strerror(asideError));
    notWritten_ = "the damaged game history cannot be set aside";
}

namespace {

// The record as the file can hold it. A stored game resumes a score or a clock as the settings
// file holds it, negative ones too; written as they are, they would make the reader refuse the
// whole history.
GameRecord writable(GameRecord g) {
    for (int* n : {&g.score, &g.seconds, &g.moves, &g.undos, &g.skin}) *n = std::max(*n, 0);
    g.finishedAt = std::max<int64_t>(g.finishedAt, 0);
    for (int64_t& r : g.runs) r = std::max<int64_t>(r, 0);
    return g;
}

}  // namespace

bool GameHistory::add(const GameRecord& game) {
    games_.push_back(writable(game));
    trim();
    return save();
}

bool GameHistory::replaceLast(const GameRecord& game) {
    if (games_.empty()) return add(game);
    games_.back() = writable(game);
    return save();
}

bool GameHistory::holds(const std::string& identity) const {
    if (identity.empty()) return false;
    for (auto it = games_.rbegin(); it != games_.rend(); ++it) {
        if (it->identity == identity) return true;
    }
    return false;
}

bool GameHistory::record(const GameRecord& game) {
    if (!game.identity.empty()) {
        for (auto it = games_.rbegin(); it != games_.rend(); ++it) {
            if (it->identity != game.identity) continue;
            *it = writable(game);
            return save();
        }
    }
    return add(game);
}

bool GameHistory::save() {
    if (path_.empty()) {
        klog("GameHistory: no writable directory; the game is not kept");
        return false;
    }
    if (!notWritten_.empty()) {
        klog("GameHistory: %s; the game is not kept", notWritten_.c_str());
        return false;
    }
    // The disk's work (and its wait for the sync) is the writer thread's, never the frame's; a
    // failure is logged there as "GameHistory: cannot write PATH (STEP failed: REASON)".
    if (!writer_) writer_ = std::make_unique<AsyncFileWriter>(path_, "GameHistory: cannot write");
    writer_->submit(toText());
    return true;
}

void GameHistory::trim() {
    if (games_.size() <= kKeepRecent) return;
    const size_t firstRecent = games_.size() - kKeepRecent;
    std::vector<bool> keep(games_.size(), false);
    for (size_t i = firstRecent; i < games_.size(); ++i) keep[i] = true;
    for (size_t i : ScoreTable::best(games_, kKeepBest)) keep[i] = true;
    // Compacted in place: at the end of a game usually one record goes.
    size_t to = 0;
    for (size_t i = 0; i < games_.size(); ++i) {
        if (keep[i]) {
            if (to != i) games_[to] = games_[i];
            ++to;
            continue;
        }
        const GameRecord& g = games_[i];
        // Capped, so that what is written back is a file the reader takes. A game left
        // unfinished counts its play, but neither as a game nor as a score.
        if (!g.unfinished) {
            earlier_.games = GameRecord::capped(earlier_.games, 1);
            earlier_.scoreSum = GameRecord::capped(earlier_.scoreSum, g.score);
        }
        earlier_.seconds = GameRecord::capped(earlier_.seconds, g.seconds);
        earlier_.moves = GameRecord::capped(earlier_.moves, g.moves);
        for (size_t k = 0; k < g.runs.size(); ++k) {
            earlier_.runs[k] = GameRecord::capped(earlier_.runs[k], g.runs[k]);
        }
    }
    games_.resize(to);
}

std::string GameHistory::toText() const {
    std::string out = kHeader;
    out.reserve(64 * (games_.size() + 3));
    out += "\nearlier";
    for (int64_t n : {earlier_.games, earlier_.scoreSum, earlier_.seconds, earlier_.moves}) {
        appendNumber(out, n);
    }
    for (int64_t r : earlier_.runs) appendNumber(out, r);
    for (const GameRecord& g : games_) {
        out += "\ngame";
        for (int64_t n : {int64_t{g.score}, g.finishedAt, int64_t{g.seconds}, int64_t{g.moves},
                          int64_t{g.undos}, int64_t{g.skin}}) {
            appendNumber(out, n);
        }
        if (g.seed) {
            appendNumber(out, *g.seed);
        } else {
            out += " -";
        }
        for (int64_t r : g.runs) appendNumber(out, r);
        // The board, on a game of another board than the classic one: a classic game's line
        // stays as the game has always written it.
        if (g.rules != GameRecord::kClassic) out += std::string(" ") + kBoard + "=" + g.rules;
        if (g.unfinished) out += std::string(" ") + kUnfinished + "=1";
        if (!g.identity.empty()) out += std::string(" ") + kIdentity + "=" + g.identity;
        if (g.hinted) out += std::string(" ") + kHint + "=1";
        if (!g.otherMarks.empty()) out += " " + g.otherMarks;
    }
    out += "\ncount";
    appendNumber(out, static_cast<int64_t>(games_.size()));
    out += '\n';
    return out;
}

bool GameHistory::fromText(const std::string& text, std::vector<GameRecord>& games,
                           Earlier& earlier, std::string& why) {
    games.clear();
    earlier = Earlier();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t eol = text.find('\n', start);
        if (eol == std::string::npos) {
            why = "last line cut off";
            return false;
        }
        lines.push_back(text.substr(start, eol - start));
        start = eol + 1;
    }
    if (lines.empty() || lines[0] != kHeader) {
        why = "bad header";
        return false;
    }
    bool sawEarlier = false, counted = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> w = words(lines[i]);
        const std::string where = "line " + std::to_string(i + 1);
        if (counted) {
            why = "text after the count";
            return false;
        }
        if (w[0] == "earlier" && w.size() == 5 + GameRecord::kRunLengths && !sawEarlier &&
            games.empty()) {
            sawEarlier = number(w[1], earlier.games) && number(w[2], earlier.scoreSum) &&
                         number(w[3], earlier.seconds) && number(w[4], earlier.moves) &&
                         runCounts(w, 5, earlier.runs);
            if (!sawEarlier) {
                why = "bad " + where;
                return false;
            }
        } else if (w[0] == "game" && w.size() >= 8 + GameRecord::kRunLengths) {
            GameRecord g;
            uint32_t seed = 0;
            const bool seedOk = w[7] == "-" || number(w[7], seed);
            if (!number(w[1], g.score) || !number(w[2], g.finishedAt) || !number(w[3], g.seconds) ||
                !number(w[4], g.moves) || !number(w[5], g.undos) || !number(w[6], g.skin) ||
                !seedOk || !runCounts(w, 8, g.runs)) {
                why = "bad " + where;
                return false;
            }
            if (w[7] != "-") g.seed = seed;
            for (size_t k = 8 + GameRecord::kRunLengths; k < w.size(); ++k) {
                std::string name, value;
                if (!isMark(w[k], name, value)) {
                    why = "bad " + where;
                    return false;
                }
                if (name == kUnfinished) {
                    g.unfinished = value == "1";
                } else if (name == kBoard && boardId(value)) {
                    g.rules = value;
                } else if (name == kIdentity) {
                    g.identity = value;
                } else if (name == kHint) {
                    g.hinted = value == "1";
                } else {
                    g.otherMarks += (g.otherMarks.empty() ? "" : " ") + w[k];
                }
            }
            games.push_back(g);
        } else if (w[0] == "count" && w.size() == 2) {
            size_t count = 0;
            if (!number(w[1], count) || count != games.size()) {
                why = "game count does not match";
                return false;
            }
            counted = true;
        } else {
            why = "bad " + where;
            return false;
        }
    }
    if (!counted) {
        why = "no game count (cut off)";
        return false;
    }
    return true;
}
