// Which cells of a square board a moving ball may walk on: plain data, made from the game's
// position (or from the cells on the screen) and read by the route search.
#pragma once

#include <cstddef>
#include <vector>

class WalkGrid {
public:
    WalkGrid() = default;
    // A board of size × size cells; the first `cells` of them (row-major) are known, the rest
    // (a short board) are not walkable. All known cells start walkable.
    explicit WalkGrid(int size, size_t cells) : size_(size), walkable_(cells, true) {}
    explicit WalkGrid(int size) : WalkGrid(size, static_cast<size_t>(size * size)) {}

    int size() const { return size_; }
    size_t cellCount() const { return walkable_.size(); }
    void setWalkable(size_t index, bool walkable) { walkable_[index] = walkable; }

    // On the board, known, and free to walk on.
    bool isWalkable(int column, int row) const {
        if (column < 0 || row < 0 || column >= size_ || row >= size_) return false;
        const size_t index = static_cast<size_t>(row * size_ + column);
        return index < walkable_.size() && walkable_[index];
    }

private:
    int size_ = 0;
    std::vector<bool> walkable_;
};
