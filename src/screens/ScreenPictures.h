// The pictures each screen and panel shows, by resource name: what is decoded ahead of a screen's
// first frame, and what is kept while the screens that may come next are a tap away. A name left
// out costs only time (the picture is decoded when it is first shown), never a wrong picture.
#pragma once

#include <string>
#include <vector>

class ScreenPictures {
public:
    static constexpr int kSkins = 3;

    static std::vector<std::string> menu();
    // The pages of the bitmap fonts, which every screen's labels share.
    static std::vector<std::string> fonts();
    static std::vector<std::string> options();
    static std::vector<std::string> help();
    static std::vector<std::string> scores();
    // The full and the coming balls of a skin (1 to 3).
    static std::vector<std::string> skin(int skin);
    // The play screen in a skin: its bars (whose previews are always in skin 3), cells, marks and
    // effects, and its panels (pause, game over, a question).
    static std::vector<std::string> play(int skin);
    // The skin the skin button turns to.
    static int nextSkin(int skin) { return skin % kSkins + 1; }

    // What is kept ready on the menu: the menu itself, the screens and panels it opens, and a new
    // game (which starts in the skin chosen last).
    static std::vector<std::string> fromMenu();
    // While playing in a skin: the play screen, the skin that comes next, the panels the keys
    // open, and the menu the back buttons lead to.
    static std::vector<std::string> whilePlaying(int skin);
};
