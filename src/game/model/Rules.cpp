// The boards. The smaller and the larger one were chosen by playing a few hundred seeded games on
// each candidate with the tests' bots (tools/measure_rules.cpp): a player who seeks lines should
// score on every board and play a game of a length like the classic one's, neither cleared at
// once nor buried at once.
#include "game/model/Rules.h"

namespace {
Rules make(const char* id, int size, int colours, int run, int opening, int previews) {
    Rules r;
    r.id = id;
    r.boardSize = size;
    r.colours = colours;
    r.runLength = run;
    r.openingBalls = opening;
    r.previews = previews;
    return r;
}
}  // namespace

const std::vector<Rules>& Rules::presets() {
    static const std::vector<Rules> boards = {
        Rules(),
        make("small", 7, 5, 5, 4, 2),
        make("large", 11, 8, 5, 8, 5),
    };
    return boards;
}

const Rules& Rules::presetOrClassic(const std::string& id) {
    const Rules* found = preset(id);
    return found ? *found : presets().front();
}

const Rules& Rules::nextPreset(const std::string& id) {
    const std::vector<Rules>& boards = presets();
    for (size_t i = 0; i < boards.size(); ++i) {
        if (boards[i].id == id) return boards[(i + 1) % boards.size()];
    }
    return boards.front();
}

const Rules* Rules::preset(const std::string& id) {
    for (const Rules& r : presets()) {
        if (r.id == id) return &r;
    }
    return nullptr;
}
