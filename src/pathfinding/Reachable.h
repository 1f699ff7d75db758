// The cells a ball can walk to from where it stands: every walkable cell joined to it through
// walkable cells in the four axis directions. These are exactly the cells the route search finds
// a route to, found in one pass instead of one search per cell.
#pragma once

#include <functional>
#include <vector>

// On a size × size board in row-major order: true for each cell reachable from `start` (the
// start itself is not, as a ball cannot move onto its own cell). `walkable` is asked about cells
// by index; the start cell is never asked.
std::vector<bool> reachableFrom(int size, int start, const std::function<bool(int)>& walkable);
