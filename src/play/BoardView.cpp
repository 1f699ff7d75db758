// The board's cells laid out from the top-left, and the results of the rules played on them in
// the order the rules produced them, so that the cells always end up showing the position.
#include "play/BoardView.h"

#include "play/BoardMarks.h"
#include "services/GameOptions.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
// Turns a session's state and the outcomes of its commands into calls on the cells and the marks.
// rebuild creates the cells from the position; after that play shows each command, and playArrival
// shows the rest of a turn once its ball has arrived. Cells are reached through cellAt, which
// gives null for an index off the board, so outcomes may carry such an index where there is
// nothing to show. The session is only read, and is already ahead of the picture when an outcome
// is played.
constexpr float kCell = LineCell::kSize;
using Played = PlaySession::Outcome::Kind;
}  // namespace

void BoardView::playSound(const char* name) const {
    if (!silent_) SoundManager::gI()->playSound(name);
}

BoardView* BoardView::create(const PlaySession& session) {
    auto* view = new BoardView(session);
    // Only the layer and its marks exist after this; there are no cells until rebuild runs, and
    // until then calls that go through cellAt do nothing.
    if (!view->initBoard()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool BoardView::initBoard() {
    const float side = kCell * static_cast<float>(session_.rules().boardSize);
    if (!initWithColor(Color4B(100, 100, 100, 100), side, side)) return false;
    layOutBoard();
    return true;
}

void BoardView::layOutBoard() {
    size_ = session_.rules().boardSize;
    const float side = kCell * static_cast<float>(size_);
    setContentSize(Extent2(side, side));
    // Over the cells: the keyboard's cursor, reachable cells, the route preview.
    if (marks_) marks_->removeFromParent();
    marks_ = BoardMarks::create(size_, kCell);
    if (marks_) {
        addChild(marks_, 10);
        marks_->setCursor(session_.cursor());
    }
}

float BoardView::fitScale() const {
    // The cell size cancels out, leaving the default board's side over this one's: a board twice
    // as many cells wide is drawn at 0.5. It uses size_, so the board must have been laid out
    // first.
    return kCell * static_cast<float>(Rules().boardSize) / (kCell * static_cast<float>(size_));
}

void BoardView::placeIn(const PlayLayout& layout, float x) {
    setIgnoreAnchorPointForPosition(false);
    // Anchored at the middle of the top edge, so x is the centre and boardTop the upper edge
    // whatever the scale.
    setAnchorPoint(Point2(0.5f, 1.0f));
    setScale(layout.scale * fitScale());
    setPosition(x, layout.boardTop);
}

LineCell* BoardView::cellAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return nullptr;
    return cells_[static_cast<size_t>(index)];
}

int BoardView::indexOf(const LineCell* cell) const {
    if (!cell) return -1;
    const int index = session_.rules().index(static_cast<int>(cell->getPos().x),
                                             static_cast<int>(cell->getPos().y));
    // The grid position alone proves nothing, as a cell that is not on this board can carry the
    // same one; the pointer must match too. The cell is read first, so it must still be alive.
    return cellAt(index) == cell ? index : -1;
}

int BoardView::cellIndexAt(const Point2& world) const {
    const Rules& rules = session_.rules();
    const Point2 p = convertToNodeSpace(world);
    const float side = kCell * static_cast<float>(rules.boardSize);
    // The far edges are excluded, since a point exactly on one would give a column or row past the
    // last. On a board of 9 the side is 702, and the point (100, 650) falls in column 1, row 8 - 8
    // = 0.
    if (p.x < 0 || p.y < 0 || p.x >= side || p.y >= side) return -1;
    const int column = static_cast<int>(p.x / kCell);
    const int row = rules.boardSize - 1 - static_cast<int>(p.y / kCell);
    return rules.index(column, row);
}

int BoardView::skin() const {
    return cells_.empty() ? 1 : cells_[0]->getSkin();
}

void BoardView::showCell(int index) {
    LineCell* cell = cellAt(index);
    if (!cell) return;
    const Cell& c = session_.game().position().at(index);
    // Setting a cell also ends its selection effect, so redrawing the selected cell leaves it
    // without its hop or ring.
    cell->setLineCell(c.colour, c.type);
}

void BoardView::showAll() {
    for (size_t i = 0; i < cells_.size(); ++i) showCell(static_cast<int>(i));
}

void BoardView::rebuild() {
    for (LineCell* cell : cells_) cell->removeFromParent();
    cells_.clear();
    // A game on another board: the layer takes its size, the marks its cells.
    if (size_ != session_.rules().boardSize) layOutBoard();
    const Rules& rules = session_.rules();
    const int size = rules.boardSize;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            LineCell* cell = LineCell::create();
            if (!cell) continue;
            cell->setPosition(kCell / 2 + kCell * c, kCell / 2 + kCell * (size - 1 - r));
            addChild(cell);
            // In the skin the player chose last, here or in an earlier game.
            cell->setSkin(GameOptions::getSkin());
            cell->setPos(Point2(static_cast<float>(c), static_cast<float>(r)));
            cells_.pushBack(cell);
            showCell(rules.index(c, r));
        }
    }
}

void BoardView::showDeal(const Deal& deal) {
    // Balls are set on cells that are not previews in a new game's empty board, so they appear at
    // full size without the growing pop.
    for (const Placed& p : deal.balls) {
        if (LineCell* cell = cellAt(p.cell)) cell->setLineCell(p.colour, BALL);
    }
    for (const Placed& p : deal.previews) {
        if (LineCell* cell = cellAt(p.cell)) cell->setLineCell(p.colour, NEXT);
    }
}

void BoardView::play(const PlaySession::Outcome& outcome) {
    if (LineCell* touched = cellAt(outcome.touched)) {
        touched->effectTouch();
        if (marks_) marks_->setCursor(outcome.touched);
    }
    switch (outcome.kind) {
        case Played::Selected:
            playSound("sound/jump.wav");
            // The old selection is ended before the new one starts, so the order also holds if
            // both indexes name the same cell.
            if (LineCell* previous = cellAt(outcome.previous)) previous->unEffectSelect();
            if (LineCell* cell = cellAt(outcome.cell)) cell->effectSelect();
            refreshMarks();
            break;
        case Played::Reselected:
            playSound("sound/jump.wav");
            break;
        case Played::PutDown:
            playSound("sound/jump.wav");
            [[fallthrough]];
        case Played::Deselected:
            if (LineCell* cell = cellAt(outcome.cell)) cell->unEffectSelect();
            refreshMarks();
            break;
        case Played::MoveRefused:
            playSound("sound/cantmove.wav");
            // Seen as well as heard: the ball shakes, the cell it was sent to flashes.
            if (LineCell* ball = cellAt(outcome.previous)) ball->effectRefuse();
            if (marks_) marks_->flashRefused(outcome.cell);
            break;
        case Played::MoveStarted:
            playSound("sound/move.wav");
            if (outcome.turn) playWalk(*outcome.turn);
            break;
        case Played::CursorMoved:
            if (marks_) marks_->setCursor(outcome.cell);
            previewRouteTo(outcome.cell);
            break;
        default:
            break;
    }
}

void BoardView::showHint() {
    if (!marks_) return;
    const std::optional<PlaySession::Hint>& hint = session_.hint();
    marks_->showHint(hint ? hint->from : -1,
                     hint ? session_.game().route(hint->from, hint->to) : std::vector<int>());
}

void BoardView::playWalk(const TurnResult& turn) {
    LineCell* from = cellAt(turn.from);
    const int n = static_cast<int>(turn.route.size());
    for (int i = 0; i < n; ++i) {
        LineCell* step = cellAt(turn.route[static_cast<size_t>(i)]);
        // Cells holding a full ball are skipped; previews may be walked over. Each step waits i ×
        // stepSeconds(), so at 0.1 seconds the third cell gets its trail after 0.2.
        if (step && step->getType() != BALL) step->effectMove(i, turn.colour);
    }
    if (from) {
        from->effectMove(0, turn.colour);
        // setEmpty stops the cell's pending actions, but the trail of step 0 is added at once as a
        // particle and so outlives it.
        from->setEmpty();
    }
    refreshMarks();
    // This comes after the loop because endLineCell stops the target's own actions, replacing the
    // trail the loop queued there with the arrival. The target's type is a ball from now on,
    // though its picture changes only after n steps.
    if (LineCell* target = cellAt(turn.to)) target->endLineCell(n, turn.colour, BALL);
}

void BoardView::playArrival(const TurnResult& turn) {
    // The burst goes first: it empties its cells, and would wipe out a preview put back on the
    // target before it.
    playRemoval(turn.arrival);
    if (turn.previewReturned) {
        // The moved ball left with its line; the preview ball it stood on comes back.
        if (LineCell* cell = cellAt(turn.to)) cell->setLineCell(turn.targetColour, NEXT);
    }
    if (turn.spawned) {
        // The displaced preview ball went elsewhere, or was lost on a board with no room.
        if (LineCell* elsewhere = cellAt(turn.displacedTo)) {
            elsewhere->setLineCell(turn.targetColour, NEXT);
        }
        playSpawn(turn.spawn);
    }
}

void BoardView::playRemoval(const Removal& removal) {
    // Where runs cross, the shared cell bursts once for each run.
    for (int index : removal.cells) {
        // A second burst on the same cell still shows the right ball, because emptying a cell
        // keeps its colour value.
        if (LineCell* cell = cellAt(index)) cell->effectDestroy();
    }
    if (removal.removed()) playSound("sound/destroy.wav");
}

void BoardView::playSpawn(const SpawnResult& spawn) {
    for (size_t k = 0; k < spawn.placed.size(); ++k) {
        // `colours` runs parallel to `placed`, as `checks` does to `grown` below.
        if (LineCell* cell = cellAt(spawn.placed[k])) cell->setLineCell(spawn.colours[k], NEXT);
    }
    for (size_t i = 0; i < spawn.grown.size(); ++i) {
        if (LineCell* cell = cellAt(spawn.grown[i].cell)) {
            cell->setLineCell(spawn.grown[i].colour, BALL);
        }
        // Each check is played straight after its own ball grows, so a run bursts before the next
        // ball appears, and a later one may land on a cell just emptied.
        playRemoval(spawn.checks[i]);
    }
}

void BoardView::reloadSkin() {
    for (LineCell* cell : cells_) cell->reloadSkin();
}

void BoardView::refreshMarks() {
    if (!marks_) return;
    // Left empty when nothing is selected or the option is off, which clears the reach marks.
    std::vector<bool> reachable;
    const int selected = session_.selected();
    if (selected >= 0 && GameOptions::getReachableCells()) {
        reachable = session_.game().reachable(selected);
    }
    marks_->showReachable(reachable);
    marks_->showRoute({});
}

void BoardView::previewRouteTo(int index) {
    if (!marks_) return;
    // The model's own route, the one the move would take.
    std::vector<int> route;
    const int selected = session_.selected();
    if (selected >= 0 && !session_.paused() && !session_.moving() &&
        GameOptions::getRoutePreview()) {
        route = session_.game().route(selected, index);
    }
    // Reached in every case, so an empty route clears the old preview when nothing is selected,
    // the game is paused or a ball is moving.
    marks_->showRoute(route);
}
