// The play screen's life and its forwarding: building it (background, bars, board, listeners),
// entering it (load or deal, start the clock), and every touch, key and button as a command for
// the session, whose outcome the board view plays and the store writes.
#include "screens/PlayScreen.h"

#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/backend/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "play/BoardView.h"
#include "screens/ConfirmPanel.h"
#include "screens/FocusRing.h"
#include "screens/HelpOverlay.h"
#include "screens/KeyBindings.h"
#include "screens/NewGameQuestion.h"
#include "screens/Notice.h"
#include "screens/OptionsPanel.h"
#include "screens/ScreenPictures.h"
#include "services/AppUtil.h"
#include "services/GameOptions.h"
#include "services/SoundManager.h"

using namespace kovrat;

PlayScreen* PlayScreen::instance_ = nullptr;

namespace {
const char* const kClockKey = "updateTime";
const char* const kHintKey = "awaitHint";
const char* const kClick = "sound/click.wav";
constexpr double kSkinCoolDown = 0.4;
using Played = PlaySession::Outcome::Kind;

// The keys walk a panel's buttons in this order; the focus starts on the first.
FocusRing* addFocusRing(Node* panel, const std::vector<Widget*>& widgets) {
    if (!panel) return nullptr;
    FocusRing* ring = FocusRing::create();
    if (!ring) return nullptr;
    panel->addChild(ring, 10);
    ring->setWidgets(widgets);
    return ring;
}

// Each button's key, named in its tooltip.
void nameKeys(FocusRing* ring, const std::vector<Widget*>& widgets,
              const std::vector<std::pair<char, const char*>>& keys) {
    for (size_t i = 0; i < widgets.size() && i < keys.size(); ++i) {
        if (!widgets[i]) continue;
        const auto& [letter, name] = keys[i];
        if (ring && letter != 0) {
            ring->setShortcut(widgets[i], letter, name);
        } else {
            widgets[i]->setToolTip(name);
        }
    }
}
}  // namespace

// No scene without its screen: an empty scene pushed by the menu would leave the player stuck.
Scene* PlayScreen::createScene(const PlaySetup& setup) {
    PlayScreen* screen = PlayScreen::create(setup);
    if (!screen) return nullptr;
    Scene* scene = Scene::create();
    if (scene) scene->addChild(screen);
    return scene;
}

PlayScreen* PlayScreen::create(const PlaySetup& setup) {
    auto* screen = new PlayScreen(setup);
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

PlayScreen::~PlayScreen() {
    // The screen holds its own reference to each listener, so these pointers stay good even when
    // the dispatcher has let go of the listeners first.
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    for (EventListener* listener :
         std::vector<EventListener*>{touchListener_, backListener_, keyListener_, mouseListener_}) {
        if (listener) dispatcher->removeEventListener(listener);
    }
    safeRelease(touchListener_);
    safeRelease(backListener_);
    safeRelease(keyListener_);
    safeRelease(mouseListener_);
    if (instance_ == this) instance_ = nullptr;
}

bool PlayScreen::init() {
    if (!AbstractScreen::init()) return false;
    // The layout below needs the window measured; the menu does that first in the game, but a
    // play screen must not depend on it.
    AppUtil* util = AppUtil::getInstance();
    instance_ = this;
    visibleSize_ = Director::getInstance()->getVisibleSize();

    Sprite* background = Sprite::create("res/bg.png");
    AppUtil::setScale(background, SCALE_XY);
    background->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    addChild(background);

    const PlayLayout column = PlayLayout::current();
    bars_.addTopBar(this, visibleSize_, column, session_.rules().previews,
                    session_.game().position().score,
                    util->getHighScore(GameStore::bestKey(session_.rules().id), 0));

    view_ = BoardView::create(session_);
    if (!view_) return false;
    placeBoard();
    addChild(view_);

    bars_.addBottomBar(
        this, visibleSize_, column, [this](Ref* s) { clickMenu(s); },
        [this](Ref* s) { clickUndo(s); }, [this](Ref* s) { clickHint(s); },
        [this](Ref* s) { clickSkin(s); });
    panels_.attach(this, visibleSize_);

    // Not swallowing, and asked after the buttons drawn above the board.
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->retain();
    touchListener_->setSwallowTouches(false);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, view_);

    backListener_ = EventListenerBack::create([this] { onBackKey(); });
    backListener_->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(backListener_, this);

    // Keys and the pointer: asked after the panels drawn above the board.
    keyListener_ = EventListenerKeyboard::create([this](const KeyEvent& k) { return onKey(k); });
    keyListener_->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener_, this);
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseMove = [this](const Point2& p) { onMouseMove(p); };
    mouse->onSecondaryClick = [this](const Point2& p) { return onSecondaryClick(p); };
    mouseListener_ = mouse;
    mouseListener_->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(mouseListener_, this);
    return true;
}

void PlayScreen::onEnter() {
    AbstractScreen::onEnter();
    {
        // A new game's score reset, deal and clock are one write.
        SettingsStore::Batch batch;
        loadData();
        initPlay();
    }
    // The panels and the next skin decoded ahead, before the player first asks for them.
    TextureCache::getInstance().keepReady(ScreenPictures::whilePlaying(view_->skin()));
    schedule([this](float dt) { updateTime(dt); }, 1.0f, kClockKey);
}

void PlayScreen::onExit() {
    storeClock();
    AbstractScreen::onExit();
}

PlaySetup PlayScreen::newGameSetup() {
    PlaySetup setup;
    setup.rules = Rules::presetOrClassic(GameOptions::getBoard());
    return setup;
}

void PlayScreen::placeBoard() {
    // Every board is as wide as the classic one, right under the top bar.
    view_->placeIn(PlayLayout::current(), visibleSize_.width / 2);
}

void PlayScreen::loadData() {
    const std::optional<uint32_t> seed = nextSeed_;
    nextSeed_.reset();
    const Rules rules = nextRules_ ? *nextRules_ : newGameSetup().rules;
    nextRules_.reset();
    if (resume_) {
        store_.resume(session_, seed);
    } else {
        session_.newGame(rules, seed);
        store_.newGame();
    }
    bars_.showScore(session_.game().position().score);
}

void PlayScreen::initPlay() {
    // A turn still on its way belongs to the old board: its picture is never played.
    if (pendingMoveEnd_) {
        stopAction(pendingMoveEnd_);
        pendingMoveEnd_ = nullptr;
    }
    session_.startBoard();
    view_->rebuild();
    placeBoard();
    // The bars follow the board: its number of preview balls, its best score.
    const Rules& rules = session_.rules();
    bars_.setPreviewCount(rules.previews);
    bars_.showBest(AppUtil::getInstance()->getHighScore(GameStore::bestKey(rules.id), 0));
    if (!resume_) dealFirstBalls();
    showPreviewColours();
    // A resumed game's clock shows at once, a new game's starts from nothing.
    bars_.showClock(session_.game().position().playTime);
    view_->refreshMarks();
}

void PlayScreen::dealFirstBalls() {
    view_->showDeal(session_.deal());
    // The dealt game is stored at once, so that leaving before the first move resumes this game
    // and not the one played before it.
    store_.storeGame(session_);
}

bool PlayScreen::command(const Command& command) {
    const PlaySession::Outcome outcome = session_.command(command);
    if (!outcome.taken()) return false;
    // Every command takes the hint off the board; a hint still on its way is not wanted.
    view_->showHint();
    if (!session_.hintWanted() && hintWorker_) {
        hintWorker_->withdraw();
        unschedule(kHintKey);
    }
    view_->play(outcome);
    play(outcome);
    return true;
}

void PlayScreen::play(const PlaySession::Outcome& outcome) {
    switch (outcome.kind) {
        case Played::MoveStarted:
            // The position before the move: the saved game and the undo point.
            store_.storeGame(session_);
            waitForArrival(*outcome.turn);
            break;
        case Played::Undone: {
            // Whatever the step back stores is one write.
            SettingsStore::Batch batch;
            // Every cell is shown anew, which also stops the selected ball's animation.
            view_->refreshMarks();
            view_->showAll();
            bars_.showScore(session_.game().position().score);
            showPreviewColours();
            // After game over (which let the stored game go) the game lives again.
            store_.storeGame(session_);
            break;
        }
        case Played::SkinChanged:
            view_->refreshMarks();
            view_->reloadSkin();
            // The next game, and the next start, show the balls as the player left them.
            GameOptions::setSkin(view_->skin());
            // The skin left goes; the one the button turns to next is decoded ahead.
            TextureCache::getInstance().keepReady(ScreenPictures::whilePlaying(view_->skin()));
            runAction(Sequence::create({DelayTime::create(kSkinCoolDown),
                                        CallFunc::create([this] { session_.skinCooledDown(); })}));
            break;
        case Played::Paused:
            if (outcome.panelOpened) initMenuComponent();
            // The player may well leave from the panel.
            storeClock();
            break;
        case Played::Resumed:
            panels_.close();
            break;
        case Played::NewGame: {
            // The game left (unless it ended) goes into the history as unfinished.
            store_.abandon(session_, view_->skin());
            // A fresh record, score and clock, then a new deal: one write.
            resume_ = false;
            {
                SettingsStore::Batch batch;
                loadData();
                initPlay();
            }
            panels_.close();
            break;
        }
        case Played::AskNewGame: {
            ConfirmPanel* question = NewGameQuestion::create([this] { clickNewGame(nullptr); });
            if (session_.paused()) {
                // Over the pause panel, which stays until the answer is yes.
                if (question) addChild(question, ModalLayer::kZ);
            } else {
                showModal(question);
            }
            break;
        }
        case Played::Help:
            showHelp();
            break;
        case Played::Options:
            showOptions();
            break;
        case Played::Sound:
            toggleSound();
            break;
        case Played::Quit:
            quit();
            break;
        case Played::PanelAside:
            panels_.moveAside();
            break;
        case Played::HintAsked:
            askHint();
            break;
        default:
            break;
    }
}

void PlayScreen::askHint() {
    // A new game on another board needs a solver of its rules.
    if (!hintWorker_ || hintWorker_->rules().id != session_.rules().id) {
        hintWorker_ = std::make_unique<SolverWorker>(session_.rules());
    }
    hintWorker_->ask(session_.game().position());
    // Looked for once a frame; without threads the answer is there at once.
    awaitHint();
    if (session_.hintWanted()) schedule([this](float) { awaitHint(); }, 0.0f, kHintKey);
}

void PlayScreen::awaitHint() {
    if (!hintWorker_ || !session_.hintWanted()) {
        unschedule(kHintKey);
        return;
    }
    const std::optional<SolverMove> move = hintWorker_->answer();
    if (!move) return;
    unschedule(kHintKey);
    if (!move->valid() || !session_.showHint(move->from, move->to)) return;
    view_->showHint();
    store_.storeHinted(session_);
}

void PlayScreen::waitForArrival(const TurnResult& turn) {
    // At the chosen speed; the cells' own delays (endLineCell, effectMove) read the same one.
    const double seconds = static_cast<double>(turn.route.size()) * LineCell::stepSeconds();
    pendingMoveEnd_ = runAction(
        Sequence::create({DelayTime::create(seconds), CallFunc::create([this] { endMove(); })}));
}

void PlayScreen::endMove() {
    // Cleared first: from here on no rebuild may try to stop this step.
    pendingMoveEnd_ = nullptr;
    const std::unique_ptr<TurnResult> turn = session_.arrive();
    if (!turn) return;
    view_->playArrival(*turn);
    bars_.showScore(session_.game().position().score);
    if (turn->spawned) bars_.showPreviews(turn->spawn.colours);
    // The finished turn is what a resume shows; a full board ends the game instead.
    if (turn->boardFull) {
        initGameOver();
    } else {
        storeCurrent();
    }
}

void PlayScreen::initGameOver() {
    const GameStore::Finished finished = store_.finishGame(session_, view_->skin());
    bars_.showScore(finished.score);
    bars_.showBest(finished.best);
    bool pauseClosed = false;
    const bool showPanel = session_.endGame(pauseClosed);
    if (pauseClosed) panels_.close();
    if (!showPanel) return;
    PlayPanels::Result result;
    result.score = finished.score;
    result.best = finished.best;
    result.seed = session_.tally().seed;
    result.newBest = finished.newBest;
    const std::vector<Widget*> widgets = panels_.showGameOver(
        result, {[this](Ref* s) { clickAskNewGame(s); }, [this](Ref* s) { clickBack(s); },
                 [this](Ref* s) { clickBoard(s); }});
    nameKeys(addFocusRing(panels_.layer(), widgets), widgets,
             {{'n', "New game"}, {'b', "Back to the menu"}, {'v', "Show the board"}});
}

void PlayScreen::initMenuComponent() {
    PlayPanels::PauseButtons buttons;
    buttons.resume = [this](Ref* s) { clickResume(s); };
    buttons.newGame = [this](Ref* s) { clickAskNewGame(s); };
    buttons.rate = [this](Ref* s) { clickRate(s); };
    buttons.share = [this](Ref* s) { clickShare(s); };
    buttons.back = [this](Ref* s) { clickBack(s); };
    buttons.sound = [this](Ref* s, CheckBox::EventType type) { clickSound(s, type); };
    const std::vector<Widget*> widgets =
        panels_.showPause(SoundManager::gI()->getIsSound(), buttons);
    // In the panel's order: resume, new game, share, rate, sound, back.
    nameKeys(addFocusRing(panels_.layer(), widgets), widgets,
             {{0, "Resume (Esc)"},
              {'n', "New game"},
              {'s', "Save a picture of the board"},
              {'w', "The game's page"},
              {0, "Sound on / off (M)"},
              {'b', "Back to the menu"}});
}

void PlayScreen::playRemoval(const Removal& removal) {
    view_->playRemoval(removal);
    bars_.showScore(removal.scoreAfter);
}

void PlayScreen::playSpawn(const SpawnResult& spawn) {
    bars_.showPreviews(spawn.colours);
    view_->playSpawn(spawn);
    bars_.showScore(session_.game().position().score);
}

void PlayScreen::showPreviewColours() {
    std::vector<int> colours;
    for (int cell : session_.game().position().previews) {
        colours.push_back(session_.game().position().at(cell).colour);
    }
    bars_.showPreviews(colours);
}

// The names the game's behaviour is told by, each a short way into the session.

bool PlayScreen::onTouchBegan(Touch*, Event*) {
    klogDebug("touch onTouchBegan");
    return session_.accepts(Command::Kind::Touch);
}

void PlayScreen::onTouchMoved(Touch* touch, Event*) {
    // A touch screen has no hover: a finger held on the board and slid over it carries the
    // cursor, and the route preview with it, to where lifting it would send the selected ball.
    if (session_.selected() < 0) return;
    const int index = view_->cellIndexAt(touch->getLocation());
    if (index >= 0) command(Command::cursorTo(index));
}

void PlayScreen::onTouchEnded(Touch* touch, Event*) {
    klogDebug("touch onTouchEnded");
    // A finger that went down while the board took input may come up after another finger has
    // started a move or opened the pause panel: the command is refused then. Every cell is
    // asked, so a touch on the line between two cells hits neither; the list is copied because a
    // touched cell may start a move that changes the board.
    RefVector<LineCell> board = view_->cells();
    for (LineCell* cell : board) {
        if (AppUtil::isPointer(cell, touch)) touchCell(cell);
    }
}

void PlayScreen::touchCell(LineCell* cell) {
    const int index = view_->indexOf(cell);
    if (index < 0) return;
    command(Command::touch(index));
}

bool PlayScreen::checkEat(LineCell* cell) {
    const int index = view_->indexOf(cell);
    if (index < 0) return false;
    const Removal removal = session_.checkEat(index);
    playRemoval(removal);
    return removal.removed();
}

LineCell* PlayScreen::randomInitCell() {
    return view_->cellAt(session_.randomInitCell());
}

void PlayScreen::randomNewBall() {
    playSpawn(session_.randomNewBall());
}

void PlayScreen::updateSaveCell(LineCell* cell) {
    session_.updateSaveCell(view_->indexOf(cell));
}

void PlayScreen::storeGame() {
    session_.markUndoPoint();
    store_.storeGame(session_);
}

void PlayScreen::storeCurrent() {
    store_.storeCurrent(session_);
}

void PlayScreen::storeClock() {
    store_.storeClock(session_);
}

bool PlayScreen::hasStoredGame() {
    return GameStore::hasStoredGame();
}

void PlayScreen::updateTime(float) {
    if (session_.tick()) bars_.showClock(session_.game().position().playTime);
}

void PlayScreen::clickUndo(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Undo));
}

void PlayScreen::clickMenu(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Pause));
}

void PlayScreen::clickSkin(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Skin));
}

void PlayScreen::clickHint(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Hint));
}

void PlayScreen::clickResume(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::Resume));
}

void PlayScreen::clickNewGame(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::NewGame));
}

void PlayScreen::clickAskNewGame(Ref*) {
    SoundManager::gI()->playSound(kClick);
    // The game in play is given up only after a yes (a finished one at once); the game-over
    // panel's button also works while the game stands still under it.
    if (!command(Command::of(Command::Kind::AskNewGame))) {
        command(Command::of(Command::Kind::NewGame));
    }
}

void PlayScreen::clickShare(Ref*) {
    SoundManager::gI()->playSound(kClick);
    // The panel is closed first, so the picture shows the board without it.
    command(Command::of(Command::Kind::Resume));
    shareFbTakeScreen();
}

void PlayScreen::clickRate(Ref*) {
    SoundManager::gI()->playSound(kClick);
    goToStore(KOVRAT_APP_ID);
}

void PlayScreen::clickSound(Ref*, CheckBox::EventType type) {
    SoundManager* sound = SoundManager::gI();
    const bool on = type == CheckBox::EventType::SELECTED;
    if (on == sound->getIsSound()) return;
    sound->setIsBG(on);
    sound->setIsSound(on);
    // The player's choice outlives a restart.
    SettingsStore::Batch batch;
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey("KEY_SOUND", on);
    store->setBoolForKey("KEY_BG", on);
    store->flush();
    if (on) sound->playSound(kClick);
}

void PlayScreen::clickBack(Ref*) {
    SoundManager::gI()->playSound(kClick);
    Director::getInstance()->popScene();
}

void PlayScreen::clickBoard(Ref*) {
    SoundManager::gI()->playSound(kClick);
    command(Command::of(Command::Kind::PanelAside));
}

void PlayScreen::toggleSound() {
    const bool on = !SoundManager::gI()->getIsSound();
    clickSound(nullptr, on ? CheckBox::EventType::SELECTED : CheckBox::EventType::UNSELECTED);
    if (CheckBox* box = panels_.soundSwitch()) box->setSelected(on);
    // The key has no switch to show it (the pause panel's follows it when shown).
    Notice::show(on ? "Sound on" : "Sound off");
}

void PlayScreen::showModal(ModalLayer* modal) {
    if (!modal) return;
    // The game stands still under it (the clock too), and comes back as it was.
    session_.openModal();
    modal->onClosed = [this] { session_.closeModal(); };
    addChild(modal, ModalLayer::kZ);
}

void PlayScreen::showHelp() {
    if (session_.paused()) {
        // Over the pause panel, which stays as it is.
        HelpOverlay::show(this);
    } else {
        showModal(HelpOverlay::create());
    }
}

void PlayScreen::showOptions() {
    // A changed switch shows on the next selection; the present one follows at once.
    if (OptionsPanel* o = OptionsPanel::show(this)) o->onClosed = [this] { view_->refreshMarks(); };
}

void PlayScreen::quit() {
    Director* d = Director::getInstance();
    if (d->onQuit) {
        d->onQuit();
    } else {
        d->end();
    }
}

void PlayScreen::onBackKey() {
    // Back closes the pause panel; anywhere else it opens it, as the menu button does.
    if (session_.paused() && session_.panel() == PlaySession::Panel::Pause) {
        clickResume(nullptr);
    } else {
        clickMenu(nullptr);
    }
}

void PlayScreen::onMouseMove(const Point2& world) {
    view_->previewRouteTo(view_->cellIndexAt(world));
}

bool PlayScreen::onSecondaryClick(const Point2&) {
    return command(Command::of(Command::Kind::Deselect));
}

bool PlayScreen::onKey(const KeyEvent& key) {
    using K = Command::Kind;
    K kind;
    switch (commandFor(KeyContext::PLAY, key)) {
        case KeyCommand::CURSOR_UP:
            kind = K::CursorUp;
            break;
        case KeyCommand::CURSOR_DOWN:
            kind = K::CursorDown;
            break;
        case KeyCommand::CURSOR_LEFT:
            kind = K::CursorLeft;
            break;
        case KeyCommand::CURSOR_RIGHT:
            kind = K::CursorRight;
            break;
        case KeyCommand::ACTIVATE:
            kind = K::CursorPress;
            break;
        case KeyCommand::DESELECT:
            // With nothing selected Escape is not taken here: it is the back key then.
            return command(Command::of(K::Deselect));
        case KeyCommand::UNDO:
            // The keys of buttons sound as the buttons do, taken or not.
            clickUndo(nullptr);
            return true;
        case KeyCommand::SKIN:
            clickSkin(nullptr);
            return true;
        case KeyCommand::SOUND:
            kind = K::Sound;
            break;
        case KeyCommand::NEW_GAME:
            kind = K::AskNewGame;
            break;
        case KeyCommand::HINT:
            kind = K::Hint;
            break;
        case KeyCommand::OPTIONS:
            kind = K::Options;
            break;
        case KeyCommand::HELP:
            kind = K::Help;
            break;
        case KeyCommand::QUIT:
            kind = K::Quit;
            break;
        default:
            return false;
    }
    // A known key is the board's even when the phase refuses its command.
    command(Command::of(kind));
    return true;
}
