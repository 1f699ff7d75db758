// The desktop program's options: where the game keeps its files, the window size and the renderer.
//
// Every option is one row of `CommandLine::options()`: the parser, `--help` and the manual page
// all read that table, so an option added there is parsed, listed and documented at once.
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
    // Every log line on the terminal too, not only warnings and errors.
    bool verbose = false;
    // Opens straight on a new game dealt from this seed, instead of the menu.
    std::optional<uint32_t> seed;
    // Opens on the demo (of the seed's game with `seed`): the solver plays by itself.
    bool demo = false;
    // The board new games are dealt on from now on (a preset's id); empty: as chosen before.
    std::string rules;
    // Prints the table of the best games and the statistics (as JSON with `json`) and leaves.
    bool scores = false;
    bool json = false;
    // Plays `games` seeded games with the solver (from `seed`, or 1), thinking `budgetMs` per
    // move, prints their scores (as JSON with `json`) and leaves.
    bool solve = false;
    std::optional<int> games;
    std::optional<int> budgetMs;
    // Diagnostic: draw every frame whole, on the old drawing paths, to compare with.
    bool fullRedraw = false;
    bool help = false;
    bool version = false;
    std::string error;  // set when the arguments cannot be used

    // Where an option is listed: with the player's options, or with the diagnostics.
    enum class Section { OPTIONS, DIAGNOSTICS };

    struct Option {
        const char* name;       // "--size"
        const char* alias;      // a short spelling such as "-h", or nullptr
        const char* valueName;  // "WxH"; nullptr for a switch, which takes no value
        // What it does, in sentences; whoever prints it wraps the text to its own width.
        const char* help;
        Section section;
        // Stores the option; `value` is empty for a switch. Returns why the value cannot be used,
        // or an empty text.
        std::string (*apply)(CommandLine& c, const std::string& value);
    };

    // Something the help and the manual page explain beside the options: a file or an
    // environment variable, with what it is for.
    struct Entry {
        const char* name;
        const char* text;
    };

    // Reads argv[1..]; on a bad argument `error` says why.
    static CommandLine parse(const std::vector<std::string>& args);

    static const std::vector<Option>& options();
    // The files in the game's data directory, and the environment variables the game reads.
    static const std::vector<Entry>& files();
    static const std::vector<Entry>& environment();
    // How the game is played with the mouse and the keys, as one paragraph.
    static const char* controls();

    // "--size WxH", "-h, --help": the option as the help lists it.
    static std::string synopsis(const Option& option);
    static std::string usage(const std::string& program);
    // "kovrat 0.1.0"
    static std::string versionText();
};

// One line of what the game is, shared by --help and the manual page.
extern const char* const kGameSummary;

// Breaks `text` into lines of at most `width` characters (longer words stand alone), each line
// started with `indent` spaces and ended with a newline.
std::string wrapText(const std::string& text, size_t width, size_t indent);

}  // namespace kovrat
