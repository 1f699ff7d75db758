// The board on the screen: one LineCell per cell of a session's position and the marks over them
// (the keyboard's cursor, the cells the selected ball can reach, the route preview), and the
// playing of what a command did there: the selection's effects, a refused move, the walk of a
// moving ball, then the lines bursting and the preview balls growing. It draws the session it is
// given and changes nothing in the game.
#pragma once

#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Layer.h"
#include "game/PlaySession.h"
#include "play/LineCell.h"
#include "play/PlayLayout.h"

class BoardMarks;

class BoardView : public kovrat::LayerColor {
public:
    // The session is not owned and outlives the view (the screen holds both).
    static BoardView* create(const PlaySession& session);

    // The cells afresh from the session's position: the old ones go, and whatever pointed into
    // them. A session on another board than before lays the view out for its size.
    void rebuild();
    // The scale that makes this board as wide as the classic one: every board fills the same
    // width, with cells of its own size (on top of the layout's scale).
    float fitScale() const;
    // Hangs the board where the play screen's column puts it, centred at x, at the column's scale
    // (and its own fit on top of that).
    void placeIn(const PlayLayout& layout, float x);
    // Shows one cell, or every cell, as the session's position holds it.
    void showCell(int index);
    void showAll();
    // The opening balls and preview balls of a new game.
    void showDeal(const Deal& deal);

    // What a command did on the board: the touch's flash, the cursor, the selection, a refused
    // move, and the start of a move's walk.
    void play(const PlaySession::Outcome& outcome);
    // The rest of a turn whose ball has arrived: its lines, the preview ball it stood on coming
    // back or going elsewhere, and the spawn.
    void playArrival(const TurnResult& turn);
    // Runs burst, each cell once per run through it; the sound when anything was removed.
    void playRemoval(const Removal& removal);
    // The new preview balls, then the old ones growing, each with its line check.
    void playSpawn(const SpawnResult& spawn);
    // Every cell takes the next skin; the selection's effect goes with it.
    void reloadSkin();

    // The marks follow the selection: the cells the selected ball can reach (one flood fill per
    // selection), and no route until a reachable cell is pointed at.
    void refreshMarks();
    // The route preview of the selected ball to a cell, when it can go there and the preview is
    // on; any other cell clears it.
    void previewRouteTo(int index);
    // The session's hint, or none when it has none: the ball and the route to its target.
    void showHint();

    LineCell* cellAt(int index) const;
    int indexOf(const LineCell* cell) const;
    // The board cell under a point of the world, or −1.
    int cellIndexAt(const kovrat::Point2& world) const;
    // The cells, row-major from the top-left.
    const kovrat::RefVector<LineCell>& cells() const { return cells_; }
    BoardMarks* marks() const { return marks_; }
    // The skin the cells are in (every cell changes with the others).
    int skin() const;
    // No sounds from the board (a game nobody plays, such as the demo).
    void setSilent(bool silent) { silent_ = silent; }

private:
    explicit BoardView(const PlaySession& session) : session_(session) {}
    bool initBoard();
    // The layer's size and the marks for the session's board.
    void layOutBoard();
    // The moving ball leaves at once and walks its route; the target shows it when it arrives.
    void playWalk(const TurnResult& turn);

    void playSound(const char* name) const;

    const PlaySession& session_;
    bool silent_ = false;
    kovrat::RefVector<LineCell> cells_;
    int size_ = 0;                 // cells along a side, as laid out
    BoardMarks* marks_ = nullptr;  // child, over the cells
};
