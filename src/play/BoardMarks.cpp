// The marks are made once per cell and then only shown or hidden, so a new selection or a new
// hovered cell changes a few flags and adds no nodes.
#include "play/BoardMarks.h"

#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Sprite.h"

using namespace kovrat;

namespace {
// Lays a sparse set of sprites over a square board, addressed by row-major cell index. The
// per-cell vectors start as null slots, and markOn fills a slot the first time a cell needs that
// picture. Each show call hides what its own record (reachable_, route_ or hint_) says is on, then
// shows the new set, so those records must stay in step with the sprites. The refusal flash is the
// exception: it is a throwaway sprite that removes itself.
constexpr int kZReach = 0;
constexpr int kZRoute = 1;
constexpr int kZHint = 2;
constexpr int kZFlash = 3;
constexpr int kZCursor = 4;
}  // namespace

BoardMarks* BoardMarks::create(int size, float cellSize) {
    auto* marks = new BoardMarks();
    if (!marks->initWithBoard(size, cellSize)) {
        delete marks;
        return nullptr;
    }
    marks->autorelease();
    return marks;
}

bool BoardMarks::initWithBoard(int size, float cellSize) {
    // A size of zero is refused here because centreOf divides by size_.
    if (!Node::init() || size <= 0) return false;
    size_ = size;
    cellSize_ = cellSize;
    const size_t cells = static_cast<size_t>(size * size);
    reach_.assign(cells, nullptr);
    dots_.assign(cells, nullptr);
    hintDots_.assign(cells, nullptr);
    hintRings_.assign(cells, nullptr);
    reachable_.assign(cells, false);
    cursorSprite_ = Sprite::create(kCursor);
    if (!cursorSprite_) return false;
    cursorSprite_->setVisible(false);
    addChild(cursorSprite_, kZCursor);
    return true;
}

Point2 BoardMarks::centreOf(int index) const {
    // Row 0 is the top row while y grows upwards, so the row is flipped. With size 9 and cells of
    // 78, index 10 is row 1, column 1, centred at (117, 585).
    const int row = index / size_, column = index % size_;
    return Point2(cellSize_ / 2 + cellSize_ * column,
                  cellSize_ / 2 + cellSize_ * (size_ - 1 - row));
}

Sprite* BoardMarks::markOn(std::vector<Sprite*>& marks, int index, const char* picture, int z) {
    // A reference to the slot, so the new sprite is stored for later calls. If creation fails the
    // slot stays null and the next call tries again. The index is not checked here; callers pass
    // one within the board.
    Sprite*& mark = marks[static_cast<size_t>(index)];
    if (!mark) {
        mark = Sprite::create(picture);
        if (!mark) return nullptr;
        mark->setPosition(centreOf(index));
        mark->setVisible(false);
        addChild(mark, z);
    }
    return mark;
}

void BoardMarks::setCursor(int index) {
    if (index < 0 || index >= size_ * size_) return;
    cursor_ = index;
    cursorSprite_->setPosition(centreOf(index));
    cursorSprite_->setVisible(true);
}

void BoardMarks::showReachable(const std::vector<bool>& cells) {
    for (size_t i = 0; i < reachable_.size(); ++i) {
        // A list shorter than the board counts as false for the missing cells, which is how an
        // empty list clears everything.
        const bool on = i < cells.size() && cells[i];
        if (on == reachable_[i]) continue;
        reachable_[i] = on;
        if (Sprite* mark = markOn(reach_, static_cast<int>(i), kReach, kZReach)) {
            mark->setVisible(on);
        }
    }
}

void BoardMarks::showRoute(const std::vector<int>& cells) {
    // Only cells whose dot was really made enter route_, so hiding these undoes the whole previous
    // route. The argument must not be route_ itself, since it is cleared before `cells` is read.
    for (int i : route_) {
        if (Sprite* dot = dots_[static_cast<size_t>(i)]) dot->setVisible(false);
    }
    route_.clear();
    for (int i : cells) {
        if (i < 0 || i >= size_ * size_) continue;
        if (Sprite* dot = markOn(dots_, i, kRouteDot, kZRoute)) {
            dot->setVisible(true);
            route_.push_back(i);
        }
    }
}

void BoardMarks::flashRefused(int index) {
    if (index < 0 || index >= size_ * size_) return;
    Sprite* flash = Sprite::create(kRefused);
    if (!flash) return;
    flash->setPosition(centreOf(index));
    // Starts invisible so that the first fade-in has something to do; two blinks take 0.48 seconds
    // in all.
    flash->setOpacity(0);
    addChild(flash, kZFlash);
    flash->runAction(
        Sequence::create({FadeIn::create(0.08), FadeOut::create(0.08), FadeIn::create(0.08),
                          FadeOut::create(0.24), RemoveSelf::create()}));
}

void BoardMarks::showHint(int from, const std::vector<int>& route) {
    for (size_t k = 0; k < hint_.size(); ++k) {
        const size_t i = static_cast<size_t>(hint_[k]);
        // A cell may have been an end or a middle of the old hint, so both of its possible marks
        // are hidden.
        if (hintRings_[i]) hintRings_[i]->setVisible(false);
        if (hintDots_[i]) hintDots_[i]->setVisible(false);
    }
    hint_.clear();
    const int cells = size_ * size_;
    if (route.empty() || from < 0 || from >= cells) return;
    // The whole route is checked before anything is stored: one bad index means no hint rather
    // than part of one.
    for (int i : route) {
        if (i < 0 || i >= cells) return;
    }
    hint_.push_back(from);
    hint_.insert(hint_.end(), route.begin(), route.end());
    // A ring round the ball and round its target, dots on the way between.
    for (size_t k = 0; k < hint_.size(); ++k) {
        // From 0 with route {1, 2} gives rings on 0 and 2 and a dot on 1; a route of one cell
        // gives two rings and no dot.
        const bool end = k == 0 || k + 1 == hint_.size();
        Sprite* mark = end ? markOn(hintRings_, hint_[k], kHintRing, kZHint)
                           : markOn(hintDots_, hint_[k], kRouteDot, kZHint);
        if (mark) mark->setVisible(true);
    }
}

std::vector<int> BoardMarks::reachableShown() const {
    std::vector<int> shown;
    for (size_t i = 0; i < reachable_.size(); ++i) {
        if (reachable_[i]) shown.push_back(static_cast<int>(i));
    }
    return shown;
}
