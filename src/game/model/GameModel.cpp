// The rules. The random draws come in a fixed order (cell, then colour, for each dealt ball; the
// displaced preview ball's cell; three colours, then three cells, for each spawn), so a seeded game
// replays move for move.
#include "game/model/GameModel.h"

#include <algorithm>
#include <climits>

#include "pathfinding/GridRoute.h"
#include "pathfinding/Reachable.h"

namespace {

// Counts the draws of one turn for its result.
class CountingRandom : public RandomSource {
public:
    explicit CountingRandom(RandomSource& inner) : inner_(inner) {}
    int32_t next() override {
        // The draw is counted before it is passed on, so the wrapped source yields the same
        // sequence as without the wrapper.
        ++count;
        return inner_.next();
    }
    uint64_t count = 0;

private:
    RandomSource& inner_;
};

// The preview balls of a board as it is rebuilt from a record: in board order.
std::vector<int> previewsInBoardOrder(const Position& p) {
    std::vector<int> previews;
    for (size_t i = 0; i < p.cells.size(); ++i) {
        if (p.cells[i].type == NEXT) previews.push_back(static_cast<int>(i));
    }
    return previews;
}

}  // namespace

GameModel::GameModel(const Rules& rules) : rules_(rules) {
    newGame();
}

void GameModel::newGame() {
    // Position and record start as equal boards of the same size; updateSaveCell() and undo() rely
    // on that when they copy between the two by index.
    position_ = Position::empty(rules_);
    record_ = position_;
    canUndo_ = false;
}

std::vector<Cell> GameModel::cellsOf(const std::vector<RecordEntry>& record) const {
    std::vector<Cell> cells = Position::empty(rules_).cells;
    for (size_t i = 0; i < cells.size() && i < record.size(); ++i) {
        const RecordEntry& e = record[i];
        // The range checks come before the cast, so no stored number outside the enum becomes a
        // cell state. One bad field drops the whole entry: with 5 colours, a ball with num 5 stays
        // an empty cell, one with num 4 is kept.
        if (!e.valid || e.type < EMPTY || e.type > BALL || e.num < 0 || e.num >= rules_.colours)
            continue;
        cells[i] = Cell{static_cast<TypeCell>(e.type), e.num};
    }
    return cells;
}

void GameModel::load(const std::vector<RecordEntry>& record, int score, int playTime) {
    position_ = Position::empty(rules_);
    position_.cells = cellsOf(record);
    position_.previews = previewsInBoardOrder(position_);
    position_.score = score;
    position_.playTime = playTime;
    record_ = position_;
    canUndo_ = false;
}

void GameModel::resumeAt(const std::vector<RecordEntry>& cells,
                         const std::vector<int>& previewOrder, int score, int playTime,
                         bool canUndo) {
    position_.cells = cellsOf(cells);
    // The board decides which cells are previews and the stored list only their order. With
    // previews on 3, 10 and 20 and a stored order of 20, 20, 5, the result is 20, 3, 10: the
    // second 20 and the 5 are skipped, then the unnamed ones follow.
    const std::vector<int> onBoard = previewsInBoardOrder(position_);
    std::vector<bool> unlisted(position_.cells.size(), false);
    for (int index : onBoard) unlisted[static_cast<size_t>(index)] = true;
    position_.previews.clear();
    for (int index : previewOrder) {
        if (index < 0 || index >= static_cast<int>(unlisted.size())) continue;
        if (!unlisted[static_cast<size_t>(index)]) continue;
        unlisted[static_cast<size_t>(index)] = false;
        position_.previews.push_back(index);
    }
    for (int index : onBoard) {
        if (unlisted[static_cast<size_t>(index)]) position_.previews.push_back(index);
    }
    position_.score = score;
    position_.playTime = playTime;
    // record_ is left alone here, so undo() goes back to what load() put there, not to this
    // position.
    canUndo_ = canUndo;
}

std::vector<RecordEntry> GameModel::recordEntries() const {
    std::vector<RecordEntry> entries;
    entries.reserve(record_.cells.size());
    for (const Cell& c : record_.cells) entries.push_back(RecordEntry{c.type, c.colour, true});
    return entries;
}

void GameModel::updateSaveCell(int index) {
    if (index < 0 || index >= static_cast<int>(record_.cells.size())) return;
    // Only the cell is copied. The record's preview list, score and clock change in takeRecord().
    record_.at(index) = position_.at(index);
}

void GameModel::takeRecord() {
    record_ = position_;
}

int GameModel::randomInitCell(RandomSource& random) const {
    std::vector<int> empty;
    for (size_t i = 0; i < position_.cells.size(); ++i) {
        if (position_.cells[i].type == EMPTY) empty.push_back(static_cast<int>(i));
    }
    if (empty.empty()) return -1;
    // The candidates are in board order, so the same draw on the same board picks the same cell:
    // with 4, 9 and 30 empty, a draw of 7 gives 7 % 3 = 1, cell 9.
    return empty[static_cast<size_t>(random.next()) % empty.size()];
}

Deal GameModel::deal(RandomSource& random) {
    Deal deal;
    auto place = [&](TypeCell type, std::vector<Placed>& out) {
        const int cell = randomInitCell(random);
        // With no room the colour is not drawn either, so a ball that cannot be placed uses up no
        // random numbers.
        if (cell < 0) return;
        const int colour = random.next() % rules_.colours;
        position_.at(cell) = Cell{type, colour};
        updateSaveCell(cell);
        out.push_back(Placed{cell, colour});
        if (type == NEXT) position_.previews.push_back(cell);
    };
    for (int k = 0; k < rules_.openingBalls; ++k) place(BALL, deal.balls);
    for (int k = 0; k < rules_.previews; ++k) place(NEXT, deal.previews);
    // The cells are in the record already; this also brings over the preview list, which
    // updateSaveCell() does not copy.
    takeRecord();
    return deal;
}

WalkGrid GameModel::walkGrid() const {
    WalkGrid grid(rules_.boardSize, position_.cells.size());
    for (size_t i = 0; i < position_.cells.size(); ++i) {
        // Preview balls do not block the way: a ball may walk over them and stop on one.
        grid.setWalkable(i, position_.cells[i].type != BALL);
    }
    return grid;
}

std::vector<int> GameModel::route(int from, int to) const {
    std::vector<int> cells;
    const int n = rules_.cellCount();
    if (from < 0 || to < 0 || from >= n || to >= n) return cells;
    const WalkGrid grid = walkGrid();
    const std::vector<GridPoint> route =
        findGridRoute(GridPoint{rules_.column(from), rules_.row(from)},
                      GridPoint{rules_.column(to), rules_.row(to)},
                      [&grid](const GridPoint& p) { return grid.isWalkable(p.x, p.y); });
    cells.reserve(route.size());
    for (const GridPoint& p : route) cells.push_back(rules_.index(p.x, p.y));
    return cells;
}

std::vector<bool> GameModel::reachable(int from) const {
    const int n = rules_.cellCount();
    // The answer has one entry per board cell even for a bad start, so it can be indexed the same
    // way.
    if (from < 0 || from >= n) return std::vector<bool>(static_cast<size_t>(n), false);
    const WalkGrid grid = walkGrid();
    return reachableFrom(rules_.boardSize, from, [this, &grid](int i) {
        return grid.isWalkable(rules_.column(i), rules_.row(i));
    });
}

TurnResult GameModel::move(int from, int to, RandomSource& random) {
    TurnResult turn;
    // Only a ball moves, and only onto a cell without one.
    const int n = rules_.cellCount();
    if (from < 0 || to < 0 || from >= n || to >= n) return turn;
    if (position_.at(from).type != BALL || position_.at(to).type == BALL) return turn;
    turn.route = route(from, to);
    // A refused move ends before the record is taken and before any draw, so the earlier undo
    // point and the random sequence stay as they were.
    if (turn.refused()) return turn;

    CountingRandom counted(random);
    // This must come before the first change to the board, or undo() would bring back a
    // half-played turn.
    takeRecord();
    canUndo_ = true;

    turn.from = from;
    turn.to = to;
    turn.colour = position_.at(from).colour;
    turn.targetColour = position_.at(to).colour;
    turn.targetWasNext = position_.at(to).type == NEXT;
    // The start cell is emptied before the line check, so the ball cannot count twice in one run.
    // It is also free again for the draws below. Its old colour stays behind, which does no harm
    // because checkEat() looks at the type too.
    position_.at(from).type = EMPTY;
    position_.at(to) = Cell{BALL, turn.colour};

    turn.arrival = checkEat(to);
    if (turn.arrival.removed()) {
        if (turn.targetWasNext) {
            // The moved ball left with its line; the preview ball it stood on comes back.
            position_.at(to) = Cell{NEXT, turn.targetColour};
            turn.previewReturned = true;
        }
    } else {
        if (turn.targetWasNext) {
            // The displaced preview ball goes elsewhere, or is lost on a board with no room.
            std::vector<int>& previews = position_.previews;
            // The old cell must leave the list before the spawn grows the listed previews. The
            // displaced ball joins at the end and so grows last.
            previews.erase(std::remove(previews.begin(), previews.end(), to), previews.end());
            turn.displacedTo = randomInitCell(counted);
            if (turn.displacedTo >= 0) {
                position_.at(turn.displacedTo) = Cell{NEXT, turn.targetColour};
                previews.push_back(turn.displacedTo);
            }
        }
        turn.spawned = true;
        turn.spawn = randomNewBall(counted);
    }
    turn.boardFull = isBoardFull();
    // With 3 previews and room for all, a spawn takes 3 colours and 3 cells, 6 draws; a displaced
    // preview ball makes it 7. A turn that completes a line on arrival draws nothing.
    turn.draws = counted.count;
    return turn;
}

Removal GameModel::checkEat(int index) {
    Removal removal;
    removal.at = index;
    removal.scoreAfter = position_.score;
    if (index < 0 || index >= rules_.cellCount()) return removal;
    const int size = rules_.boardSize;
    const int x = rules_.column(index), y = rules_.row(index);
    const int colour = position_.at(index).colour;
    // m and a are the steps back from the cell to where its two diagonals enter the board. On a
    // board of size 9 with x = 2 and y = 5, both are 2: the diagonal starts at (0, 3), the
    // anti-diagonal at (0, 7).
    const int m = std::min(x, y);
    const int a = std::min(x, size - 1 - y);

    // Row, column, diagonal (down-right), anti-diagonal (up-right), each from one edge to the
    // other. A line keeps the first run long enough that the scan meets.
    const size_t runLength = static_cast<size_t>(rules_.runLength);
    std::vector<int> runs[4];
    bool collecting[4] = {true, true, true, true};
    for (int i = 0; i < size; ++i) {
        const int at[4][2] = {{i, y}, {x, i}, {x - m + i, y - m + i}, {x - a + i, y + a - i}};
        for (int line = 0; line < 4; ++line) {
            const int c = at[line][0], r = at[line][1];
            // Diagonals are shorter than the board is wide, so their later steps fall outside it.
            if (!rules_.onBoard(c, r)) continue;
            const Cell& other = position_.at(rules_.index(c, r));
            std::vector<int>& run = runs[line];
            // A preview ball of the same colour breaks a run, as an empty cell does.
            if (other.type == BALL && other.colour == colour) {
                if (collecting[line]) run.push_back(rules_.index(c, r));
            } else if (run.size() >= runLength) {
                // From here the run is long enough for good, so it is neither cleared nor extended
                // by later cells of the line.
                collecting[line] = false;
            } else {
                run.clear();
            }
        }
    }

    // Where runs cross, the shared cell counts once for each run.
    for (const std::vector<int>& run : runs) {
        if (run.size() < runLength) continue;
        removal.cells.insert(removal.cells.end(), run.begin(), run.end());
        removal.runs.push_back(static_cast<int>(run.size()));
    }
    // Cells are emptied only after all four lines are scanned, so a cell shared by two runs is
    // seen by both.
    for (int cell : removal.cells) position_.at(cell).type = EMPTY;
    const int j = static_cast<int>(removal.cells.size());
    // With a run length of 5, five balls give 5 * 1 = 5 points and six give 6 * 2 = 12. Two
    // crossing runs of five count as 10 balls: 10 * 6 = 60. No run gives 0.
    removal.points = j * (j - (rules_.runLength - 1));
    // A score resumed from a stored value stays at the top of its range.
    position_.score =
        position_.score > INT_MAX - removal.points ? INT_MAX : position_.score + removal.points;
    removal.scoreAfter = position_.score;
    return removal;
}

SpawnResult GameModel::randomNewBall(RandomSource& random) {
    SpawnResult spawn;
    const size_t k = static_cast<size_t>(rules_.previews);
    for (size_t i = 0; i < k; ++i) spawn.colours.push_back(random.next() % rules_.colours);
    // The new places are drawn before the old preview balls grow, so a new one never lands on an
    // old one, and cells freed by the lines that growing balls complete wait for the next turn.
    for (size_t i = 0; i < k; ++i) {
        const int cell = randomInitCell(random);
        // A −1 is kept for a ball without room, so that entry i here still belongs to colour i.
        spawn.placed.push_back(cell);
        if (cell >= 0) position_.at(cell) = Cell{NEXT, spawn.colours[i]};
    }
    const std::vector<int> growing = position_.previews;
    for (int cell : growing) {
        position_.at(cell).type = BALL;
        spawn.grown.push_back(Placed{cell, position_.at(cell).colour});
        // Each ball is checked before the next one grows, so a line that needs two growing balls
        // is completed by the later one, and the list order can change what is removed.
        spawn.checks.push_back(checkEat(cell));
    }
    // The list names the old previews until all have grown; only then do the new ones take their
    // place.
    position_.previews.clear();
    for (int cell : spawn.placed) {
        if (cell >= 0) position_.previews.push_back(cell);
    }
    return spawn;
}

bool GameModel::isBoardFull() const {
    for (const Cell& c : position_.cells) {
        // A preview ball still leaves room, so only a board with a ball on every cell is full.
        if (c.type != BALL) return false;
    }
    return !position_.cells.empty();
}

bool GameModel::undo() {
    if (!canUndo_) return false;
    position_.cells = record_.cells;
    // Board order is also what load() gives, so undo lists the previews the same way whether or
    // not the game was stored and resumed in between.
    position_.previews = previewsInBoardOrder(position_);
    position_.score = record_.score;
    canUndo_ = false;
    return true;
}
