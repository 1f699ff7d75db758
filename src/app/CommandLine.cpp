// Option parsing for the desktop program.
#include "app/CommandLine.h"

#include <cstdlib>

#include "engine/backend/sdl/SdlPlatform.h"

namespace kovrat {

namespace {
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    }
    if (x > 5 || text.size() - x - 1 > 5) return false;
    w = std::atoi(text.substr(0, x).c_str());
    h = std::atoi(text.substr(x + 1).c_str());
    return w >= 90 && h >= 160 && w <= 16384 && h <= 16384;
}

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
}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::string {
            std::string prefix = std::string(name) + "=";
            if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
            if (a == name && i + 1 < args.size()) return args[++i];
            if (a == name) c.error = std::string(name) + " needs a value";
            return std::string();
        };
        auto is = [&](const char* name) {
            std::string n(name);
            return a == n || a.compare(0, n.size() + 1, n + "=") == 0;
        };
        if (a == "-h" || a == "--help") {
            c.help = true;
        } else if (a == "--quit-after-first-frame") {
            c.quitAfterFirstFrame = true;
        } else if (a == "--scores") {
            c.scores = true;
        } else if (a == "--json") {
            c.json = true;
        } else if (is("--seed")) {
            std::string text = value("--seed");
            uint32_t seed = 0;
            if (c.error.empty() && !parseSeed(text, seed)) {
                c.error = "--seed wants a whole number from 0 to 4294967295";
            }
            c.seed = seed;
        } else if (is("--data-dir")) {
            c.dataDir = value("--data-dir");
            if (c.dataDir.empty() && c.error.empty()) c.error = "--data-dir needs a folder";
        } else if (is("--resources")) {
            c.resourceDir = value("--resources");
            if (c.resourceDir.empty() && c.error.empty()) c.error = "--resources needs a folder";
        } else if (is("--size")) {
            std::string s = value("--size");
            if (c.error.empty() && !parseSize(s, c.widthPx, c.heightPx)) {
                c.error = "--size wants WIDTHxHEIGHT in pixels, such as 720x1280";
            }
        } else if (is("--renderer")) {
            c.renderer = value("--renderer");
            SdlPlatform::RendererKind kind;
            if (c.error.empty() && !SdlPlatform::parseRendererKind(c.renderer, kind)) {
                c.error = "--renderer is auto, software or accelerated";
            }
        } else {
            c.error = "unknown option: " + a;
        }
        if (!c.error.empty()) break;
    }
    if (c.error.empty() && c.json && !c.scores) c.error = "--json goes with --scores";
    if (c.error.empty() && c.scores && c.seed) c.error = "--scores opens no game to --seed";
    return c;
}

std::string CommandLine::usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "Kovrat: line up five balls of a colour on a 9 x 9 board.\n"
           "\n"
           "Options:\n"
           "  --data-dir DIR       where the game keeps its settings and pictures\n"
           "                       (default: $XDG_DATA_HOME/kovrat or ~/.local/share/kovrat)\n"
           "  --size WxH           window size in pixels (default: 720x1280 fitted to the screen)\n"
           "  --renderer NAME      auto, software or accelerated (default: auto)\n"
           "  --resources DIR      folder holding res/, effect/, sound/ and fonts/\n"
           "  --seed N             open straight on a new game dealt from seed N (0 to\n"
           "                       4294967295); the game of the day is the date as YYYYMMDD\n"
           "  --scores             print the best games and the statistics, then leave\n"
           "  --json               with --scores: print them as one JSON object\n"
           "  -h, --help           show this help\n"
           "\n"
           "Diagnostics:\n"
           "  --quit-after-first-frame\n"
           "                       leave as soon as the first frame is shown, printing the time\n"
           "                       it took since the start\n"
           "\n"
           "Controls: click a ball, then click a free cell to send it there. Escape works as the\n"
           "phone's back key: it opens the pause panel, and resumes the game from it.\n";
}

}  // namespace kovrat
