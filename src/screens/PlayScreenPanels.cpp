// The pause panel and the game-over panel of the play screen, and the handlers they share.
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Menu.h"
#include "game/PlayScreen.h"
#include "screens/FocusRing.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
// Positions inside both panels are written in this 680 by 800 space, measured from the bottom-left
// corner, so x = 340 is the middle. The frame is scaled as a whole, and changing the size means
// moving the children's fixed coordinates too.
constexpr float kPanelWidth = 680.0f;
constexpr float kPanelHeight = 800.0f;
constexpr int kPanelZ = 1000;
const char* const kClick = "sound/click.wav";

// The parent takes the button. The returned pointer is for callers that still scale it or list it
// for the focus ring.
Button* addButton(Node* parent, const char* picture, float x, float y,
                  std::function<void(Ref*)> handler) {
    Button* b = Button::create(picture);
    b->setPosition(x, y);
    b->addClickEventListener(std::move(handler));
    parent->addChild(b, 0);
    return b;
}

// The keys walk a panel's buttons in this order; the focus starts on the first.
void addFocusRing(Node* panel, const std::vector<Widget*>& widgets) {
    FocusRing* ring = FocusRing::create();
    // Without a ring the panel still opens, and its buttons keep their own click listeners.
    if (!ring) return;
    panel->addChild(ring, 10);
    ring->setWidgets(widgets);
}
}  // namespace

// Both panels start here. It overwrites panelLayer without looking, so a caller must first make
// sure that no panel is open. That pointer also tells the rest of the screen whether one is.
Layer* PlayScreen::createPanelFrame() {
    Layer* frame = Layer::create();
    frame->setContentSize(Extent2(kPanelWidth, kPanelHeight));
    // With the anchor honoured, the position below is the panel's centre, which movePanelAside()
    // also counts on.
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(Point2(0.5f, 0.5f));
    // movePanelAside() computes this same height to bring the panel back, so the two expressions
    // have to change together.
    frame->setPosition(visibleSize.width / 2, visibleSize.height / 2 + 50 * AppUtil::scaleY);
    AppUtil::setScale(frame, SCALE_MIN);
    addChild(frame, kPanelZ);
    panelLayer = frame;
    return frame;
}

// Puts all panel state back to "none open". resume(), newGame() and initGameOver() share it, and
// it does no harm when no panel is up.
void PlayScreen::closePanel() {
    if (panelLayer && panelLayer->getParent()) {
        panelLayer->removeFromParent();
        panelLayer = nullptr;
    }
    pausePanelShown = false;
    // The board button is a child of the game-over panel and leaves with it, so the pointer must
    // not outlive the panel.
    boardButton = nullptr;
    panelAside_ = false;
}

void PlayScreen::initMenuComponent() {
    // One panel at a time: a pause while either panel is up adds nothing, and pausePanelShown
    // keeps telling which of the two it is.
    if (panelLayer) return;
    Layer* panel = createPanelFrame();
    pausePanelShown = true;

    // A transparent item over most of the screen keeps touches from the widgets under the panel.
    const Extent2 blockerSize = visibleSize * 1.2f;
    LayerColor* normal =
        LayerColor::create(Color4B(0, 0, 0, 0), blockerSize.width, blockerSize.height);
    LayerColor* selected =
        LayerColor::create(Color4B(0, 0, 0, 0), blockerSize.width, blockerSize.height);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected);
    item->setContentSize(blockerSize);
    item->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    Menu* blocker = Menu::createWithItem(item);
    blocker->setIgnoreAnchorPointForPosition(false);
    blocker->setAnchorPoint(Point2(0.5f, 0.5f));
    blocker->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    blocker->setContentSize(blockerSize);
    // Below the background and the buttons, so the blocker takes only what they leave. As a child
    // of the panel it disappears together with it.
    panel->addChild(blocker, -1);

    Scale9Sprite* background = Scale9Sprite::create("res/bg_menu1.png");
    background->setContentSize(Extent2(kPanelWidth, kPanelHeight));
    background->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    panel->addChild(background, 0);

    // The rows are 130 units apart, from 660 down to 140. Share and rate split one row, 110 to
    // either side of the middle (230 and 450).
    Button* resume =
        addButton(panel, "res/btn_resume.png", 340, 660, [this](Ref* s) { clickResume(s); });
    Button* newGame =
        addButton(panel, "res/btn_newgame.png", 340, 530, [this](Ref* s) { clickNewGame(s); });
    AppUtil::setScale(newGame, SCALE_X);
    Button* rate = addButton(panel, "res/btn_rate.png", 450, 400, [this](Ref* s) { clickRate(s); });
    Button* share =
        addButton(panel, "res/btn_share.png", 230, 400, [this](Ref* s) { clickShare(s); });

    CheckBox* sound = CheckBox::create("res/btn_sound_off.png", "res/btn_sound_on.png");
    sound->setPosition(340, 270);
    // The state is set before the listener is attached, so showing the current setting does not
    // count as a change by the player.
    sound->setSelected(SoundManager::gI()->getIsSound());
    sound->addEventListener([this](Ref* s, CheckBox::EventType type) { clickSound(s, type); });
    panel->addChild(sound, 0);

    Button* back = addButton(panel, "res/btn_back.png", 340, 140, [this](Ref* s) { clickBack(s); });
    // Share comes before rate because it stands to the left, although it is created later.
    addFocusRing(panel, {resume, newGame, share, rate, sound, back});
}

void PlayScreen::clickResume(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Resume));
}

// A ball that was on its way when the game was paused keeps the board closed until it arrives.
void PlayScreen::resume() {
    paused_ = false;
    closePanel();
}

void PlayScreen::clickNewGame(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::NewGame));
}

void PlayScreen::newGame() {
    paused_ = false;
    // A fresh record, score and clock, then a new deal: one write.
    resume_ = false;
    {
        // The inner braces end the batch once the new deal is made, before the panel is touched.
        SettingsStore::Batch batch;
        loadData();
        initPlay();
    }
    // Both panels have a new-game button, so this closes whichever one is open.
    closePanel();
}

void PlayScreen::clickShare(Ref*) {
    SoundManager::gI()->playSound(kClick);
    // The panel is closed first, so the picture shows the board without it.
    command(Command::of(Command::Kind::Resume));
    shareFbTakeScreen();
}

// No command is sent, so the panel stays open and the game stays paused behind the store page.
void PlayScreen::clickRate(Ref*) {
    SoundManager::gI()->playSound(kClick);
    goToStore(KOVRAT_APP_ID);
}

// One check box drives two switches and their two stored keys, which therefore always get the same
// value here.
void PlayScreen::clickSound(Ref*, CheckBox::EventType type) {
    SoundManager* sound = SoundManager::gI();
    const bool on = type == CheckBox::EventType::SELECTED;
    // An event that changes nothing ends here, without a write to the store or a click.
    if (on == sound->getIsSound()) return;
    sound->setIsBG(on);
    sound->setIsSound(on);
    // The player's choice outlives a restart.
    SettingsStore::Batch batch;
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey("KEY_SOUND", on);
    store->setBoolForKey("KEY_BG", on);
    store->flush();
    // Played only after the switch has been turned on, as an audible confirmation; turning the
    // sound off stays silent.
    if (on) sound->playSound(kClick);
}

// Used by both panels. The clock needs no storing here for a paused game, because pause() did it
// when the panel opened.
void PlayScreen::clickBack(Ref*) {
    SoundManager::gI()->playSound(kClick);
    Director::getInstance()->popScene();
}

// Stores the result first and builds the panel last, so the early return further down skips only
// the picture and never the saving.
void PlayScreen::initGameOver() {
    AppUtil* util = AppUtil::getInstance();
    const int score = game_.position().score;
    // Read before the save below. With a best of 120 and a score of 150, recordFinishedGame() has
    // to be given 120, or the game would be compared with itself.
    const int bestBefore = util->getHighScore("KEY_HIGHSCORE", 0);
    {
        // Best score, stored game and current score change together.
        SettingsStore::Batch batch;
        util->saveHighScore(score, "KEY_HIGHSCORE");
        forgetStoredGame();
    }
    const bool newBest = recordFinishedGame(bestBefore);

    const std::string scoreText = util->getFormat00(5, score);
    // Read again after the save, so the figure takes this game into account.
    const std::string bestText = util->getFormat00(5, util->getHighScore("KEY_HIGHSCORE", 0));
    if (scoreLabel) scoreLabel->setString(scoreText);
    if (highScoreLabel) highScoreLabel->setString(bestText);

    // The pause panel was opened while the final move was still on its way: the end of the game
    // takes its place, or the player would be left with a full board and no result.
    if (pausePanelShown) {
        closePanel();
        paused_ = false;
    }
    // A pause panel was closed just above, so one still standing is the game-over panel, and a
    // second is not stacked on it.
    if (panelLayer) return;
    Layer* panel = createPanelFrame();

    Scale9Sprite* background = Scale9Sprite::create("res/bg_menu1.png");
    background->setContentSize(Extent2(kPanelWidth, kPanelHeight));
    background->setFlippedY(true);
    background->setPosition(kPanelWidth / 2, kPanelHeight / 2);
    panel->addChild(background, 0);

    Sprite* title = Sprite::create("res/txt_gameover.png");
    title->setPosition(340, 700);
    panel->addChild(title, 0);

    // Captions start at x = 80 and numbers at x = 420. Each number sits 10 units higher than its
    // caption.
    auto caption = [panel](const char* picture, float y) {
        Sprite* s = Sprite::create(picture);
        s->setAnchorPoint(Point2(0.0f, 0.5f));
        s->setPosition(80, y);
        panel->addChild(s, 0);
    };
    auto number = [panel](const std::string& text, float y) {
        Label* l = Label::createWithBMFont("fonts/font_digital.fnt", text, TextHAlignment::LEFT, 0,
                                           Point2());
        if (!l) return;
        l->setAnchorPoint(Point2(0.0f, 0.5f));
        l->setPosition(420, y);
        l->setScale(0.9f);
        panel->addChild(l, 0);
    };
    caption("res/txt_yourscore.png", 580);
    number(scoreText, 590);
    caption("res/txt_highscore.png", 460);
    number(bestText, 470);

    Button* newGame =
        addButton(panel, "res/btn_newgame.png", 340, 300, [this](Ref* s) { clickNewGame(s); });
    AppUtil::setScale(newGame, SCALE_X);
    Button* back = addButton(panel, "res/btn_back.png", 340, 150, [this](Ref* s) { clickBack(s); });

    // The board button, in the corner beside the title, stays in sight when the panel is aside.
    boardButton = addButton(panel, "res/btn_board.png", 622, 742, [this](Ref* s) { clickBoard(s); });
    boardButton->setScale(0.8f);
    // The board button is in the ring as well, so the keys can also bring the panel back.
    addFocusRing(panel, {newGame, back, boardButton});
    // A new panel starts in its shown position, and the first press of the board button must move
    // it away.
    panelAside_ = false;
    // The test is whether a seed exists, not its value, so seed 0 is shown as "SEED 0" and a game
    // without one gets no line.
    if (const std::optional<uint32_t>& seed = tally_.record().seed) {
        if (Label* label = Label::createWithBMFont("fonts/font_digital.fnt",
                                                   "SEED " + std::to_string(*seed))) {
            label->setPosition(340, 62);
            label->setScale(0.42f);
            label->setColor(Color3B(255, 214, 120));
            panel->addChild(label, 0);
        }
    }
    if (newBest) showNewBest(panel);
}

void PlayScreen::showNewBest(Layer* panel) {
    Sprite* caption = Sprite::create("res/txt_newbest.png");
    caption->setName("newBest");
    caption->setPosition(340, 395);
    caption->setScale(0.0f);
    // The caption grows from nothing to 1.2 in 0.18 s and settles at full size in another 0.1 s.
    caption->runAction(Sequence::create({ScaleTo::create(0.18f, 1.2f), ScaleTo::create(0.1f, 1.0f)}));
    panel->addChild(caption, 1);
    // The sparks are an extra: if the effect cannot be created, the caption stands alone.
    if (ParticleSystem* sparks = ParticleSystem::create("effect/newbest.plist")) {
        sparks->setPosition(340, 395);
        sparks->setAutoRemoveOnFinish(true);
        panel->addChild(sparks, 2);
    }
}

void PlayScreen::clickBoard(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::PanelAside));
}

// Flips between the two positions, so the same button sends the panel away and fetches it. It
// needs an open panel, since panelLayer is used unchecked.
void PlayScreen::movePanelAside() {
    panelAside_ = !panelAside_;
    // Aside, only the panel's top strip (the title and the board button) stays above the bottom
    // edge.
    const float shown = visibleSize.height / 2 + 50 * AppUtil::scaleY;
    const float strip = 145 * panelLayer->getScaleY();
    // The centre that leaves the top edge at the strip's height. At scale 1 that is 145 - 400 =
    // -255, and the top edge is then at -255 + 400 = 145.
    const float aside = strip - kPanelHeight / 2 * panelLayer->getScaleY();
    // A second press during the slide drops the running move, and the panel turns round from where
    // it is instead of following two moves at once.
    panelLayer->stopAllActions();
    panelLayer->runAction(
        MoveTo::create(0.25f, Point2(visibleSize.width / 2, panelAside_ ? aside : shown)));
}
