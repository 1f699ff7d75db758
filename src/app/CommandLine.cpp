// Option parsing for the desktop program, and the help made from the same table.
#include "app/CommandLine.h"

#include <cstdint>
#include <cstdlib>

#include "engine/backend/sdl/SdlPlatform.h"
#include "game/model/Rules.h"
#include "screens/KeyBindings.h"

namespace kovrat {

// Turns the argument list into a filled CommandLine, and builds the help text from the table that
// drives the parsing. parse() looks each argument up in kOptions and runs that row's apply
// function, which stores the value and hands back an error text, empty when the value is good. The
// first error ends the reading; combinations of options are judged only after the whole list has
// been read. usage() walks the same rows, then the file and environment tables, and lays them out
// through appendItem() and wrapText(). Results and messages go back as strings for the caller to
// print.
const char* const kGameSummary = "line up five balls of a colour on a 9 x 9 board";

namespace {
// Reads "720x1280" by finding the first x and demanding digits everywhere else, so a sign, a space
// or a second x is refused. w and h are assigned before the range check: a size such as 50x50
// returns false with both already changed.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    // Both sides need a digit: "x1280" has its x at 0, and "720x" has nothing after it.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    }
    // At most five digits a side keeps atoi within int (99999 at most) before the real limits are
    // tested below.
    if (x > 5 || text.size() - x - 1 > 5) return false;
    w = std::atoi(text.substr(0, x).c_str());
    h = std::atoi(text.substr(x + 1).c_str());
    return w >= 90 && h >= 160 && w <= 16384 && h <= 16384;
}

// A whole number from `low` to `high`, digits only.
bool parseCount(const std::string& text, int low, int high, int& out) {
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    // Leading zeros count towards the nine. `out` is written only on success.
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// Like parseCount, but for the full 32-bit range, which needs ten digits and so a 64-bit sum.
// 4294967295 is taken; 4294967296 also has ten digits and is refused by the comparison with
// UINT32_MAX.
bool parseSeed(const std::string& text, uint32_t& seed) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    seed = static_cast<uint32_t>(value);
    return true;
}

using Section = CommandLine::Section;

// In the order --help and the manual page list them.
const std::vector<CommandLine::Option> kOptions = {
    {"--data-dir", nullptr, "DIR",
     "Where the game keeps its settings, the stored game and its pictures (default: "
     "$XDG_DATA_HOME/kovrat, or ~/.local/share/kovrat).",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // An empty dataDir means the default folder, so "--data-dir=" is reported as an error
         // instead of quietly choosing the default.
         c.dataDir = v;
         return v.empty() ? "--data-dir needs a folder" : "";
     }},
    {"--size", nullptr, "WxH",
     "Window size in pixels (default: 720x1280, made smaller to fit the screen; any size is made "
     "smaller to fit the display).",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // Writes straight into the two size fields; on an error they may hold the refused
         // numbers, so they count only while `error` is empty.
         if (parseSize(v, c.widthPx, c.heightPx)) return "";
         return "--size wants WIDTHxHEIGHT in pixels, such as 720x1280";
     }},
    {"--renderer", nullptr, "NAME", "auto, software or accelerated (default: auto).",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // The name itself is kept, as text. `kind` exists only because the check needs somewhere
         // to put its result, and is dropped here.
         c.renderer = v;
         SdlPlatform::RendererKind kind;
         return SdlPlatform::parseRendererKind(v, kind)
                    ? ""
                    : "--renderer is auto, software or accelerated";
     }},
    {"--resources", nullptr, "DIR",
     "The folder holding the game's res/, effect/, sound/ and fonts/ (default: found next to "
     "the program or where it was installed).",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         c.resourceDir = v;
         return v.empty() ? "--resources needs a folder" : "";
     }},
    {"--verbose", "-v", nullptr,
     "Show every log line on the terminal, not only warnings and errors (all of them are kept "
     "in kovrat.log in the data directory), and write the debug lines too.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         c.verbose = true;
         return "";
     }},
    {"--seed", nullptr, "N",
     "Open straight on a new game dealt from seed N (0 to 4294967295): the same seed and the "
     "same moves give the same game. The game of the day is the date written as YYYYMMDD.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // Goes through a local so that c.seed stays unset on a bad value. Being optional, it
         // tells seed 0, a valid game, from no seed at all.
         uint32_t seed = 0;
         if (!parseSeed(v, seed)) return "--seed wants a whole number from 0 to 4294967295";
         c.seed = seed;
         return "";
     }},
    {"--demo", nullptr, nullptr,
     "Open on the demo: the game's solver plays by itself at a pace to watch, one game after "
     "another (with --seed N, from the game of seed N); a key, a click or a touch stops it and "
     "shows the menu. The demo stores and records nothing. The menu also starts it after 30 "
     "seconds without input.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         c.demo = true;
         return "";
     }},
    {"--rules", nullptr, "BOARD",
     "The board new games are dealt on from now on, kept as the options panel keeps it: classic "
     "(9 x 9 cells, eight colours, three new balls a turn; the default), small (7 x 7, five "
     "colours, two new balls a turn) or large (11 x 11, eight colours, five new balls a turn). "
     "With --seed the game opened is on it; with --scores only its table is printed.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // Only the preset's id is stored; the lookup serves to refuse an unknown name while the
         // arguments are still being read.
         c.rules = v;
         return Rules::preset(v) ? "" : "--rules is classic, small or large";
     }},
    {"--scores", nullptr, nullptr,
     "Print each board's ten best games and statistics, the classic board first, then leave; no "
     "window is opened.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         c.scores = true;
         return "";
     }},
    {"--json", nullptr, nullptr,
     "As --scores, printed as one JSON object keyed by board: {\"classic\": {\"table\": [...], "
     "\"stats\": {...}}, \"small\": {...}, \"large\": {...}}. With --solve, the solver's games "
     "as one JSON object: {\"games\": [{\"seed\", \"score\", \"moves\"}, ...], \"summary\": "
     "{\"mean\", \"median\", \"best\", \"movesPerSecond\"}}.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         // Only notes the wish. Whether it means the scores or the solver's games depends on
         // --solve, which may come later in the arguments, so parse() settles that after its loop.
         c.json = true;
         return "";
     }},
    {"--solve", nullptr, nullptr,
     "Let the game's solver play seeded games to their end, with no window and without "
     "touching the data directory, and print each game's score and length and a summary "
     "(mean, median, best, moves per second); --seed gives the first seed (default 1), --rules "
     "the board (default classic).",
     Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         c.solve = true;
         return "";
     }},
    {"--games", nullptr, "K",
     "With --solve: play K games (1 to 1000000, default 1), of seeds N, N+1, ..., N+K-1.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // Left unset unless given: parse() can then refuse --games without --solve even when the
         // number equals the default of 1.
         int games = 0;
         if (!parseCount(v, 1, 1000000, games)) return "--games wants a number from 1 to 1000000";
         c.games = games;
         return "";
     }},
    {"--budget", nullptr, "MS",
     "With --solve: the solver's thinking per move, in milliseconds of a typical machine "
     "(0 to 10000, default 10). The same seed and budget give the same game on any machine.",
     Section::OPTIONS,
     [](CommandLine& c, const std::string& v) -> std::string {
         // 0 is a valid budget, so code that asks whether one was given must test the optional and
         // not the number. "--budget 0" without --solve is still refused for that reason.
         int budget = 0;
         if (!parseCount(v, 0, 10000, budget)) return "--budget wants a number from 0 to 10000";
         c.budgetMs = budget;
         return "";
     }},
    {"--help", "-h", nullptr, "Show this help and leave.", Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         // Does not end the parsing: arguments after --help are still read, and a bad one still
         // sets `error` beside `help`.
         c.help = true;
         return "";
     }},
    {"--version", nullptr, nullptr, "Show the version and leave.", Section::OPTIONS,
     [](CommandLine& c, const std::string&) -> std::string {
         c.version = true;
         return "";
     }},
    {"--quit-after-first-frame", nullptr, nullptr,
     "Leave as soon as the first frame is on the screen, printing the time it took since the "
     "start.",
     Section::DIAGNOSTICS,
     [](CommandLine& c, const std::string&) -> std::string {
         // The DIAGNOSTICS section changes only where usage() lists the row; it is parsed like the
         // others.
         c.quitAfterFirstFrame = true;
         return "";
     }},
    {"--full-redraw", nullptr, nullptr,
     "Draw every frame whole, with pictures stretched as they are drawn, instead of only what "
     "changed: the old drawing, kept to compare with.",
     Section::DIAGNOSTICS,
     [](CommandLine& c, const std::string&) -> std::string {
         c.fullRedraw = true;
         return "";
     }},
};

// Text for the reader only. Names, limits and numbers of kept copies are written out by hand, so a
// change to one of them in the code that handles the files has to be repeated here.
const std::vector<CommandLine::Entry> kFiles = {
    {"settings.txt",
     "The settings, the stored game and the scores. It is replaced whole on every save; a damaged "
     "file keeps every entry that reads whole and is set aside as "
     "settings.txt.damaged-DATE-TIME (the newest five are kept). A file that cannot be read is "
     "left alone, and the game then does not save."},
    {"kovrat.socket",
     "Where the running game listens: starting it again on the same data directory brings its "
     "window to the front instead of opening a second copy."},
    {"settings.lock",
     "Held by the copy of the game that uses the folder; a second copy plays without saving, "
     "and says so."},
    {"games.txt",
     "Every finished game on the classic board (the last thousand and the best ten of all time): "
     "score, date, play time, moves, lines, runs, skin and seed. It is replaced whole at the end "
     "of each game by the copy of the game that holds the folder; a damaged file is set aside as "
     "games.txt.damaged-DATE-TIME (the newest five are kept) and a new history begins."},
    {"games-small.txt, games-large.txt",
     "The same for the games on the small and on the large board, each line ending with the "
     "board's name."},
    {"score.jpg", "The picture of the board made for sharing, overwritten by each share."},
    {"device-id",
     "A random identifier made on the first run, to which the stored scores are bound."},
    {"kovrat.log",
     "The log of the last run, at most 1 MiB; kovrat.log.1 to kovrat.log.3 are the runs before. "
     "The terminal shows only its warnings and errors, unless --verbose is given; a second copy "
     "of the game on the same folder keeps no log file."},
};

// The order matters to the reader: the "Otherwise" of the HOME row refers to the XDG_DATA_HOME row
// above it.
const std::vector<CommandLine::Entry> kEnvironment = {
    {"XDG_DATA_HOME",
     "The data directory is $XDG_DATA_HOME/kovrat when it is set to an absolute path."},
    {"HOME", "Otherwise the data directory is $HOME/.local/share/kovrat."},
    {"KOVRAT_NO_BROWSER",
     "When set, the store's and other web pages are not opened in the browser; their address "
     "is only written to the log."},
    {"SDL_VIDEODRIVER",
     "The window system SDL uses. Without a display the game does not start, unless a driver "
     "that shows nothing (such as dummy) is asked for here by name."},
};

// Matches the whole name or the whole alias; shortened names are not accepted. The result points
// into kOptions, which never changes, so it needs no freeing; nullptr means no such option.
const CommandLine::Option* findOption(const std::string& name) {
    for (const CommandLine::Option& o : kOptions) {
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    }
    return nullptr;
}

// Column 23 leaves 56 characters of text on a 79-character line.
const size_t kHelpWidth = 79, kHelpColumn = 23;

// "  head   text...", the text wrapped in its column and started beside the head when it fits.
void appendItem(std::string& out, const std::string& head, const char* text) {
    // `text` must hold at least one word: wrapText() gives an empty string for blank text, and the
    // substr() below would then throw.
    std::string item = "  " + head;
    std::string wrapped = wrapText(text, kHelpWidth, kHelpColumn);
    // The head shares the first line only if at least two spaces remain before the text. "  --size
    // WxH" is 12 long and gets 11 spaces; "  --quit-after-first-frame" is 26 long and stands on
    // its own line. The substr() drops the indent wrapText() put on the first line, since the head
    // and its padding fill that column.
    if (item.size() + 1 < kHelpColumn) {
        out += item + std::string(kHelpColumn - item.size(), ' ') + wrapped.substr(kHelpColumn);
    } else {
        out += item + "\n" + wrapped;
    }
}

// The blank line goes before the title, so sections can be appended one after another without a
// separator of their own.
void appendEntries(std::string& out, const char* title,
                   const std::vector<CommandLine::Entry>& entries) {
    out += "\n";
    out += title;
    out += "\n";
    for (const CommandLine::Entry& e : entries) appendItem(out, e.name, e.text);
}
}  // namespace

// Options may come in any order, and a repeated one overwrites the earlier value. The loop
// condition stops at the first error; the fields set before it stay filled, so the caller has to
// look at `error` first.
CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (size_t i = 0; i < args.size() && c.error.empty(); ++i) {
        const std::string& a = args[i];
        // "--name=value" or "--name value"; a switch takes no value.
        size_t equals = a.compare(0, 2, "--") == 0 ? a.find('=') : std::string::npos;
        // Without an equals sign `equals` is npos and substr() takes the whole argument. The split
        // is made at the first sign, so "--data-dir=/a=b" gives the value "/a=b".
        std::string name = a.substr(0, equals);
        const Option* o = findOption(name);
        if (!o) {
            c.error = "unknown option: " + a;
            break;
        }
        std::string value;
        // A null valueName marks a switch. "--demo=1" is refused here instead of having its value
        // ignored.
        if (!o->valueName) {
            if (equals != std::string::npos) {
                c.error = name + " takes no value";
                break;
            }
        } else if (equals != std::string::npos) {
            // May be empty, as in "--size="; judging that is left to the row's apply function.
            value = a.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Steps over the argument it takes, so the loop does not read it again as an option.
            // It is taken whatever it looks like, leading dashes included.
            value = args[++i];
        } else {
            c.error = name + " needs a value";
            break;
        }
        c.error = o->apply(c, value);
    }
    // The checks below need every option read, so they are skipped when the reading stopped early.
    if (!c.error.empty()) return c;
    // --json alone prints the scores, as it always did.
    if (c.json && !c.solve) c.scores = true;
    // Only the first conflict found is reported. The --json rule has to come before this chain:
    // "--json --seed 5" is refused as --scores with a seed, although --scores was never typed.
    if (c.scores && c.solve) {
        c.error = "--scores and --solve cannot be asked at once";
    } else if (c.demo && (c.scores || c.solve)) {
        // Just one of the two can be set here, since both together were caught by the branch
        // above.
        c.error = std::string("--demo and ") + (c.solve ? "--solve" : "--scores") +
                  " cannot be asked at once";
    } else if (c.scores && c.seed) {
        c.error = "--scores opens no game to --seed";
    } else if (!c.solve && (c.games || c.budgetMs)) {
        // With both options given, the message names --games.
        c.error = std::string(c.games ? "--games" : "--budget") + " is for --solve";
    }
    return c;
}

// Hands out the table itself, not a copy. It is built during static initialization, so another
// file's static initializer must not rely on it being ready.
const std::vector<CommandLine::Option>& CommandLine::options() {
    return kOptions;
}
const std::vector<CommandLine::Entry>& CommandLine::files() {
    return kFiles;
}
const std::vector<CommandLine::Entry>& CommandLine::environment() {
    return kEnvironment;
}

// The alias leads, as in "-v, --verbose"; usage() passes the result to appendItem() as the head,
// so its length decides whether the help text starts beside it.
std::string CommandLine::synopsis(const Option& option) {
    std::string s;
    if (option.alias) s = std::string(option.alias) + ", ";
    s += option.name;
    if (option.valueName) s += std::string(" ") + option.valueName;
    return s;
}

// Goes through the table once per section, so rows keep their table order within a section even if
// the two kinds are mixed there. A new Section value would have to be added to this list to be
// shown.
std::string CommandLine::usage(const std::string& program) {
    std::string out = "Usage: " + program + " [options]\nKovrat: " + kGameSummary + ".\n";
    for (Section section : {Section::OPTIONS, Section::DIAGNOSTICS}) {
        out += section == Section::OPTIONS ? "\nOptions:\n" : "\nDiagnostics:\n";
        for (const Option& o : kOptions) {
            if (o.section == section) appendItem(out, synopsis(o), o.help);
        }
    }
    appendEntries(out, "Files in the data directory:", kFiles);
    appendEntries(out, "Environment:", kEnvironment);
    out += "\n";
    // wrapText() already ends with a newline, so the one added after it makes the blank line
    // before the key list.
    out += wrapText(std::string("Controls: ") + controls(), kHelpWidth, 0);
    out += "\n" + keyBindingsText();
    return out;
}

// One unbroken paragraph, so that each caller can wrap it to its own width.
const char* CommandLine::controls() {
    return "Click a ball, then click a free cell to send it there; click it again, or right-click, "
           "to put it down. The keyboard plays the whole game: the arrows move a cursor, Space or "
           "Return select and send, Escape puts the ball down and otherwise opens the pause panel "
           "(and resumes the game from it, or goes back from the scores). F1 or ? in the game "
           "lists the keys. On the scores, B shows the next board's.";
}

std::string CommandLine::versionText() {
    return std::string("kovrat ") + KOVRAT_VERSION;
}

// `width` includes the indent and is counted in bytes. With width 10 and indent 2, "aaa bbb ccc"
// gives "  aaa bbb" (9) and then "  ccc", as the third word would make 13. Only spaces separate
// words; a newline inside the text is kept as part of a word.
std::string wrapText(const std::string& text, size_t width, size_t indent) {
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        // Two spaces in a row yield an empty word; skipping it folds them into one.
        if (word.empty()) continue;
        // The test for an empty line lets a word longer than the width stand alone, without an
        // empty line before it.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
    return out;
}

}  // namespace kovrat
