// The menu screen's layout and its buttons.
#include "screens/MenuScreen.h"

#include "engine/backend/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/DemoScreen.h"
#include "screens/FocusRing.h"
#include "screens/HelpOverlay.h"
#include "screens/KeyBindings.h"
#include "screens/ModalLayer.h"
#include "screens/NewGameQuestion.h"
#include "screens/OptionsPanel.h"
#include "screens/PlayScreen.h"
#include "screens/ScoresScreen.h"
#include "screens/ScreenPictures.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
const char* const kBackground = "res/bg.png";
const char* const kDemo = "res/demo.png";
const char* const kNewGame = "res/btn_newgame.png";
const char* const kResume = "res/btn_resume.png";
const char* const kShare = "res/btn_share.png";
const char* const kRate = "res/btn_rate.png";
const char* const kExit = "res/btn_exit.png";
const char* const kOptions = "res/btn_options.png";
const char* const kScores = "res/btn_scores.png";
const char* const kRules = "res/btn_rules.png";
// The name under which onEnter schedules the one-second idle check.
const char* const kIdleKey = "watchIdle";
}  // namespace

// This list is kept by hand beside init: a picture that init starts to use must be added here too,
// or it is not decoded ahead. It is static, so it can be asked for before a menu exists.
std::vector<std::string> MenuScreen::pictures() {
    return {kBackground, kDemo, kNewGame, kResume, kShare, kRate, kExit, kScores, kOptions, kRules};
}

// Built in two steps because init can fail. Until autorelease the new object is held by nobody
// else, so a failed one is simply deleted; the destructor copes with a menu whose listener was
// never made. The caller gets a menu it does not own, and must add it to a parent or retain it to
// keep it.
MenuScreen* MenuScreen::create() {
    auto* screen = new MenuScreen();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

Scene* MenuScreen::createScene() {
    Scene* scene = Scene::create();
    // When the menu cannot be built, the scene is still returned, without a menu in it.
    if (MenuScreen* screen = MenuScreen::create()) scene->addChild(screen);
    return scene;
}

MenuScreen::~MenuScreen() {
    // The listener's call-back holds a bare pointer to this menu, so it has to leave the
    // dispatcher before the menu is gone. It is null when init failed before its last steps.
    if (keyListener) EventDispatcher::getInstance()->removeEventListener(keyListener);
    safeRelease(keyListener);
}

// Places everything once. Heights are design units multiplied by the layout's scaleY, while x is
// taken from the visible width: with scaleY 1.5 the new game button's 640 becomes 960. What can
// change between visits, the best score and whether a game is stored, is left to onEnter.
bool MenuScreen::init() {
    // The window is measured here, before anything is placed.
    AppUtil::getInstance();
    if (!Layer::init()) return false;
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    const float vw = visible.width, vh = visible.height, sy = AppUtil::layout().scaleY;

    Sprite* background = Sprite::create(kBackground);
    background->setPosition(vw / 2, vh / 2);
    AppUtil::setScale(background, SCALE_XY);
    addChild(background, 0);

    Sprite* demo = Sprite::create(kDemo);
    demo->setPosition(vw / 2, 960 * sy);
    AppUtil::setScale(demo, SCALE_MIN);
    addChild(demo, 0);

    // Builds one button and ties its click to a member function of this menu. The anchor says
    // which point of the picture x and y name: (0, 0.5) is the middle of its left edge, (1, 0.5)
    // of its right edge.
    auto button = [this](const char* picture, float x, float y, const Point2& anchor,
                         void (MenuScreen::*handler)(Ref*)) {
        Button* b = Button::create(picture);
        b->setAnchorPoint(anchor);
        b->setPosition(x, y);
        AppUtil::setScale(b, SCALE_MIN);
        b->addClickEventListener([this, handler](Ref* sender) { (this->*handler)(sender); });
        addChild(b, 0);
        return b;
    };
    const Point2 centre(0.5f, 0.5f);
    bestLabel = Label::createWithBMFont("fonts/font_digital.fnt", "");
    // Without its font the label stays null and the menu goes on without it; onEnter checks for
    // that too. It starts empty and gets its text there.
    if (bestLabel) {
        bestLabel->setPosition(vw / 2, 735 * sy);
        AppUtil::setScale(bestLabel, SCALE_MIN);
        // Multiplies the scale set just before, so the order matters: a layout scale of 0.8 ends
        // as 0.6, and setting the layout scale afterwards would lose the 0.75.
        bestLabel->setScale(bestLabel->getScale() * 0.75f);
        bestLabel->setColor(Color3B(150, 200, 240));
        addChild(bestLabel, 0);
    }
    Button* newGame = button(kNewGame, vw / 2, 640 * sy, centre, &MenuScreen::clickNewGame);
    resumeButton = button(kResume, vw / 2, 510 * sy, centre, &MenuScreen::clickResume);
    // The resume button's width as drawn, with its scale, so it can be read only after the button
    // is made. Share is anchored at its left edge and rate at its right, which makes the pair
    // flush with resume: with vw 720 and rw 300 they start at 210 and end at 510.
    const float rw = resumeButton->getBoundingBox().size.width;
    Button* share =
        button(kShare, vw / 2 - rw / 2, 380 * sy, Point2(0.0f, 0.5f), &MenuScreen::clickShare);
    Button* rate =
        button(kRate, vw / 2 + rw / 2, 380 * sy, Point2(1.0f, 0.5f), &MenuScreen::clickRate);
    Button* exit = button(kExit, vw / 2, 240 * sy, centre, &MenuScreen::clickExit);
    // The scores button sits in the exit button's row, halfway between its left edge and the
    // screen's, so the five buttons above keep their places.
    const float exitLeft = vw / 2 - exit->getBoundingBox().size.width / 2;
    // With vw 720 and an exit button 200 wide, exitLeft is 260 and the scores button is centred at
    // 130.
    Button* scores = button(kScores, exitLeft / 2, 240 * sy, centre, &MenuScreen::clickScores);
    // The click handlers do not read their sender, so null serves here and in onKey.
    AbstractScreen::onLetter(this, 't', [this] { clickScores(nullptr); });
    // The options button beside the exit button, on its right, for the same reason.
    const float ew = exit->getBoundingBox().size.width;
    // The x is the button's left edge, a scaled gap of 16 from exit: with vw 720, ew 200 and scale
    // 1 that is 360 + 100 + 16 = 476.
    optionsButton = button(kOptions, vw / 2 + ew / 2 + 16 * AppUtil::layout().scale, 240 * sy,
                           Point2(0.0f, 0.5f), &MenuScreen::clickOptions);
    // How to play, under the exit button: the rules, then the keys.
    rulesButton = button(kRules, vw / 2, 110 * sy, centre, &MenuScreen::clickRules);
    rulesButton->setToolTip("How to play (F1)");

    focusRing = FocusRing::create();
    if (focusRing) {
        addChild(focusRing, 10);
        // The list runs down the rows, and from left to right within a row: scores, exit, options.
        focusRing->setWidgets(
            {newGame, resumeButton, share, rate, scores, exit, optionsButton, rulesButton});
        focusRing->setShortcut(newGame, 'n', "New game");
        focusRing->setShortcut(resumeButton, 'r', "Resume the stored game");
        focusRing->setShortcut(share, 's', "Share your best score");
        focusRing->setShortcut(rate, 'w', "The game's page");
        focusRing->setShortcut(scores, 't', "Scores");
        focusRing->setShortcut(optionsButton, 'o', "Options");
        // Exit gets no letter from the ring; its key comes through onKey as the quit command, and
        // the tool tip names it.
        exit->setToolTip("Quit (Ctrl+Q)");
    }
    keyListener = EventListenerKeyboard::create([this](const KeyEvent& k) { return onKey(k); });
    // The menu keeps its own reference, given back in the destructor, so that keyListener stays
    // valid for the removal there.
    keyListener->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keyListener, this);
    return true;
}

// Runs each time the menu comes on stage, also on the way back from a screen pushed over it. So
// the best score, the resume button and the focus are brought up to date here and not in init.
void MenuScreen::onEnter() {
    AbstractScreen::onEnter();
    // A closed play screen's pictures go, and what the menu opens is decoded ahead.
    TextureCache::getInstance().keepReady(ScreenPictures::fromMenu());
    const int best = AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", 0);
    if (bestLabel) {
        bestLabel->setString("BEST " + AppUtil::getFormat00(5, best));
        // Zero is also the default for a score never stored, so the label stays hidden until there
        // is something to show.
        bestLabel->setVisible(best > 0);
    }
    const bool canResume = PlayScreen::hasStoredGame();
    resumeButton->setEnabled(canResume);
    resumeButton->setOpacity(canResume ? 255 : 200);
    // Return goes on with a stored game; on a fresh start it begins one.
    if (focusRing) {
        if (canResume) {
            focusRing->focus(resumeButton);
        } else {
            focusRing->focusFirst();
        }
    }
    // Coming back (from a game, the scores, the demo) is the player's doing: the wait begins anew.
    inputsSeen = Director::getInstance()->getInputCount();
    idleSeconds = 0;
    schedule([this](float) { watchIdle(); }, 1.0f, kIdleKey);
}

// Compares the director's input count with the one seen last: a change restarts the wait, an equal
// count adds a second. If an input comes just before the 11th check, that check sets zero, checks
// 12 to 41 count 1 to 30, and the 41st starts the demo.
void MenuScreen::watchIdle() {
    Director* d = Director::getInstance();
    if (d->getInputCount() != inputsSeen) {
        inputsSeen = d->getInputCount();
        idleSeconds = 0;
        return;
    }
    if (++idleSeconds < kDemoAfterSeconds) return;
    // Set back before the conditions below, so a demo held off by a panel or a transition waits
    // another full round instead of being tried again each second.
    idleSeconds = 0;
    // Only from the menu itself, not while another screen slides in over it, nor over a panel
    // the player has open (the rules of a first start, read slowly, or a question).
    if (d->getRunningScene() != getParent() || d->isInTransition()) return;
    if (hasModalOver()) return;
    startDemo();
}

// Looks only at direct children, and finds each kind of modal by its base class. A modal hung
// deeper in the tree would not be noticed, and the demo could start over it.
bool MenuScreen::hasModalOver() const {
    // Modals hang from the menu or from its scene.
    const Node* parents[] = {this, getParent()};
    for (const Node* parent : parents) {
        // The menu has no parent while it is on no scene.
        if (!parent) continue;
        for (Node* child : parent->getChildren()) {
            if (dynamic_cast<ModalLayer*>(child)) return true;
        }
    }
    return false;
}

void MenuScreen::startDemo(std::optional<uint32_t> seed) {
    // Pushed without a slide, over the menu, which stays on the stack below. If no demo scene can
    // be made, the menu simply stays.
    if (Scene* demo = DemoScreen::createScene(seed)) Director::getInstance()->pushScene(demo);
}

void MenuScreen::clickNewGame(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    // No seed is given. The question, if a game is stored, is hung on this menu, where
    // hasModalOver finds it.
    NewGameQuestion::openPlayScreen(this, std::nullopt);
}

// Does not look for a stored game itself: onEnter keeps the button disabled while there is none.
void MenuScreen::clickResume(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    Director::getInstance()->pushScene(
        TransitionSlideInR::create(0.2f, PlayScreen::createScene(PlaySetup::resumed())));
}

void MenuScreen::clickShare(Ref*) {
    shareFb();
}

void MenuScreen::clickRate(Ref*) {
    goToStore(KOVRAT_APP_ID);
}

void MenuScreen::clickScores(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    Director::getInstance()->pushScene(
        TransitionSlideInR::create(0.2f, ScoresScreen::createScene()));
}

void MenuScreen::clickExit(Ref*) {
    Director::getInstance()->end();
}

void MenuScreen::clickRules(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    HelpOverlay::show(this, HelpOverlay::Page::Rules);
}

void MenuScreen::clickOptions(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    OptionsPanel::show(this);
}

// Asks for the play screen's rows, so these three commands have the same keys here as on the
// board. True means the key was taken; the board's other commands, such as undo, fall to the
// default and are left to others.
bool MenuScreen::onKey(const KeyEvent& key) {
    switch (commandFor(KeyContext::PLAY, key)) {
        case KeyCommand::HELP:
            HelpOverlay::show(this);
            return true;
        case KeyCommand::OPTIONS:
            clickOptions(nullptr);
            return true;
        case KeyCommand::QUIT:
            clickExit(nullptr);
            return true;
        default:
            return false;
    }
}
