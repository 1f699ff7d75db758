// The search keeps its nodes in one array and links them by index; the lists hold indices. Every
// membership test goes by position, as the open and closed lists of the finder always have.
#include "pathfinding/GridRoute.h"

#include <cstdlib>

namespace {

struct Node {
    GridPoint pos;
    int g = 0;
    int h = 0;
    int parent = -1;
    int f() const { return g + h; }
};

int indexAt(const std::vector<Node>& nodes, const std::vector<int>& list, const GridPoint& p) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (nodes[static_cast<size_t>(list[i])].pos == p) return static_cast<int>(i);
    }
    return -1;
}

// Ascending F; a node goes before the first one whose F is at least its own, so among equal
// scores the newest comes first.
void insertOpen(const std::vector<Node>& nodes, std::vector<int>& open, int node) {
    const int f = nodes[static_cast<size_t>(node)].f();
    size_t at = 0;
    while (at < open.size() && nodes[static_cast<size_t>(open[at])].f() < f) ++at;
    open.insert(open.begin() + static_cast<std::ptrdiff_t>(at), node);
}

}  // namespace

std::vector<GridPoint> findGridRoute(const GridPoint& from, const GridPoint& to,
                                     const WalkTest& walkable) {
    std::vector<GridPoint> route;
    if (from == to || !walkable(to)) return route;

    std::vector<Node> nodes;
    nodes.reserve(128);
    std::vector<int> open, closed;
    nodes.push_back(Node{from, 0, 0, -1});
    open.push_back(0);

    while (!open.empty()) {
        const int current = open.front();
        closed.push_back(current);
        open.erase(open.begin());
        const Node here = nodes[static_cast<size_t>(current)];

        if (here.pos == to) {
            for (int n = current; nodes[static_cast<size_t>(n)].parent != -1;
                 n = nodes[static_cast<size_t>(n)].parent) {
                route.insert(route.begin(), nodes[static_cast<size_t>(n)].pos);
            }
            return route;
        }

        const GridPoint around[4] = {
            {here.pos.x, here.pos.y - 1},  // above: rows count from the top
            {here.pos.x - 1, here.pos.y},  // left
            {here.pos.x, here.pos.y + 1},  // below
            {here.pos.x + 1, here.pos.y},  // right
        };
        for (const GridPoint& p : around) {
            if (!walkable(p)) continue;
            if (indexAt(nodes, closed, p) != -1) continue;
            const int g = here.g + 1;
            const int known = indexAt(nodes, open, p);
            if (known == -1) {
                nodes.push_back(Node{p, g, std::abs(to.x - p.x) + std::abs(to.y - p.y), current});
                insertOpen(nodes, open, static_cast<int>(nodes.size() - 1));
            } else {
                const int node = open[static_cast<size_t>(known)];
                Node& n = nodes[static_cast<size_t>(node)];
                if (g < n.g) {
                    n.g = g;
                    n.parent = current;
                    open.erase(open.begin() + known);
                    insertOpen(nodes, open, node);
                }
            }
        }
    }
    return route;
}
