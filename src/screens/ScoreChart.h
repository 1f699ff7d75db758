// The two pictures of the scores screen, drawn from colour layers so that they stay crisp at any
// window size: the last scores as bars with the running best over them, and the runs removed by
// length as a histogram.
#pragma once

#include <vector>

#include "services/GameRecord.h"

namespace kovrat {
class Node;
}

class ScoreChart {
public:
    static constexpr size_t kLastGames = 50;
    // Names of the parts, for whoever looks into the chart.
    static constexpr const char* kBar = "bar";
    static constexpr const char* kBest = "best";
    static constexpr const char* kRun = "run";
    // A bar never shrinks below this, so that a game that scored nothing still shows.
    static constexpr float kStub = 2.0f;

    // A node of the given size (bottom-left origin) holding one bar per score, oldest on the
    // left and the last one in the warm colour, and one segment of the running best over each
    // bar; `bestBefore` is the best score before the first of them. The tallest of them fills
    // the height.
    static kovrat::Node* createScores(const std::vector<int>& scores, int bestBefore, float width,
                                      float height);
    // A node of the given size holding one bar per run length (5 to 9), with its count above it
    // and the length below it (below the node's bottom edge).
    static kovrat::Node* createRuns(const GameRecord::RunCounts& runs, float width, float height);
};
