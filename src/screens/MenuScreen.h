// The first screen: background, title picture, and the new game, resume, share, rate and exit
// buttons, with a small options button beside exit. Resume is offered only while a game is
// stored. The keys move a focus ring over the buttons; F1 shows the keys, Ctrl+Q quits. Left
// alone for a while, it shows the demo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/AbstractScreen.h"

namespace kovrat {
class Button;
class EventListenerKeyboard;
class Label;
struct KeyEvent;
class Ref;
class Scene;
}  // namespace kovrat
class FocusRing;

class MenuScreen : public AbstractScreen {
public:
    static MenuScreen* create();
    static kovrat::Scene* createScene();
    ~MenuScreen() override;

    bool init() override;
    void onEnter() override;

    // Every picture the menu shows, so that they can be decoded while the window opens.
    static std::vector<std::string> pictures();

    void clickNewGame(kovrat::Ref* sender);
    void clickResume(kovrat::Ref* sender);
    void clickShare(kovrat::Ref* sender);
    void clickRate(kovrat::Ref* sender);
    void clickExit(kovrat::Ref* sender);
    // Opens the scores screen over the menu.
    void clickScores(kovrat::Ref* sender);
    void clickOptions(kovrat::Ref* sender);
    // The help, on how to play.
    void clickRules(kovrat::Ref* sender);

    // The keys the focus ring leaves: help, options and quit.
    bool onKey(const kovrat::KeyEvent& key);
    FocusRing* getFocusRing() const { return focusRing; }
    kovrat::Button* getOptionsButton() const { return optionsButton; }

    kovrat::Button* getResumeButton() const { return resumeButton; }
    // "BEST 00412" above the buttons, once a game has ended (hidden before).
    kovrat::Label* getBestLabel() const { return bestLabel; }

    // Seconds without any input on the menu before the demo starts.
    static constexpr int kDemoAfterSeconds = 30;
    // Opens the demo over the menu (from the seed, or from the engine's source).
    static void startDemo(std::optional<uint32_t> seed = std::nullopt);

protected:
    MenuScreen() = default;

private:
    // Once a second: counts the seconds with no input anywhere, and starts the demo after
    // kDemoAfterSeconds of them.
    void watchIdle();
    // A modal layer (help, options, a question) is open over the menu.
    bool hasModalOver() const;

    kovrat::Button* resumeButton = nullptr;
    kovrat::Label* bestLabel = nullptr;
    kovrat::Button* optionsButton = nullptr;
    kovrat::Button* rulesButton = nullptr;
    FocusRing* focusRing = nullptr;                        // child
    kovrat::EventListenerKeyboard* keyListener = nullptr;  // retained
    uint64_t inputsSeen = 0;
    int idleSeconds = 0;
};
