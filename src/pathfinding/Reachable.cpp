// A breadth-first flood over the board, with a fixed-size queue: no cell is queued twice.
#include "pathfinding/Reachable.h"

// Spreads out from the start through a queue that is read by a moving head and never popped. A
// cell that passes the test is marked and queued, while the start is queued but left unmarked. A
// start off the board returns before anything is asked.
std::vector<bool> reachableFrom(int size, int start, const std::function<bool(int)>& walkable) {
    const int cells = size > 0 ? size * size : 0;
    std::vector<bool> reached(static_cast<size_t>(cells), false);
    if (start < 0 || start >= cells) return reached;
    std::vector<bool> seen(static_cast<size_t>(cells), false);
    std::vector<int> queue;
    queue.reserve(static_cast<size_t>(cells));
    seen[static_cast<size_t>(start)] = true;
    queue.push_back(start);
    for (size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        const int row = at / size, column = at % size;
        const int next[4] = {row > 0 ? at - size : -1, column > 0 ? at - 1 : -1,
                             row < size - 1 ? at + size : -1, column < size - 1 ? at + 1 : -1};
        for (int n : next) {
            if (n < 0 || seen[static_cast<size_t>(n)]) continue;
            // Marked before the test, so a blocked cell beside several reached ones is asked about
            // once.
            seen[static_cast<size_t>(n)] = true;
            if (!walkable(n)) continue;
            reached[static_cast<size_t>(n)] = true;
            queue.push_back(n);
        }
    }
    return reached;
}
