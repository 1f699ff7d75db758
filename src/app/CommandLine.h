// The desktop program's options: where the game keeps its files, the window size and the renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kovrat {

struct CommandLine {
    std::string dataDir;       // empty: the user's data directory for the game
    std::string resourceDir;   // empty: found next to the program or where it was installed
    int widthPx = 0;           // 0: 720 × 1280 scaled to fit the screen
    int heightPx = 0;
    std::string renderer = "auto";
    // Diagnostic: leave right after the first frame is on the screen, printing how long that took.
    bool quitAfterFirstFrame = false;
    // Opens straight on a new game dealt from this seed, instead of the menu.
    std::optional<uint32_t> seed;
    // Prints the table of the best games and the statistics (as JSON with `json`) and leaves.
    bool scores = false;
    bool json = false;
    bool help = false;
    std::string error;  // set when the arguments cannot be used

    // Reads argv[1..]; on a bad argument `error` says why.
    static CommandLine parse(const std::vector<std::string>& args);
    static std::string usage(const std::string& program);
};

}  // namespace kovrat
