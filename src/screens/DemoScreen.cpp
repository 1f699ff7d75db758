// The demo's layout and its clock: the solver's move is asked for as soon as a turn has been shown,
// so that it thinks while the watcher looks at the board; the ball is selected, walks, and the
// turn's lines and new balls are played on the board as in a game.
#include "screens/DemoScreen.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "play/BoardView.h"
#include "play/LineCell.h"
#include "screens/ModalLayer.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
const char* const kStepKey = "demoStep";
const char* const kStopLine = "DEMO - tap or press a key to play";
using Played = PlaySession::Outcome::Kind;
}  // namespace

Scene* DemoScreen::createScene(std::optional<uint32_t> seed) {
    DemoScreen* demo = create(seed);
    if (!demo) return nullptr;
    Scene* scene = Scene::create();
    if (scene) scene->addChild(demo);
    return scene;
}

DemoScreen* DemoScreen::create(std::optional<uint32_t> seed) {
    auto* demo = new DemoScreen(seed);
    if (!demo->init()) {
        delete demo;
        return nullptr;
    }
    demo->autorelease();
    return demo;
}

bool DemoScreen::init() {
    if (!Layer::init()) return false;
    AppUtil* util = AppUtil::getInstance();
    const Extent2 visible = Director::getInstance()->getVisibleSize();

    Sprite* background = Sprite::create("res/bg.png");
    if (background) {
        AppUtil::setScale(background, SCALE_XY);
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }
    const PlayLayout column = PlayLayout::current();
    bars_.addTopBar(this, visible, column, session_.rules().previews, 0,
                    util->getHighScore("KEY_HIGHSCORE", 0));
    view_ = BoardView::create(session_);
    if (!view_) return false;
    view_->setSilent(true);
    view_->placeIn(column, visible.width / 2);
    addChild(view_);

    // Where the play screen's bottom bar is, the line that says how to stop.
    caption_ = Label::createWithBMFont(ModalLayer::kTextFont, kStopLine, TextHAlignment::CENTER, 0,
                                       Point2());
    if (caption_) {
        caption_->setAnchorPoint(Point2(0.5f, 0.5f));
        caption_->setPosition(visible.width / 2, (column.bottomBarTop + column.bottom) / 2);
        caption_->setScale(column.scale);
        addChild(caption_, 1);
    }

    // Nothing here takes input but to stop: every touch, key, click and pointer move is asked
    // here first, and ends the demo.
    EventDispatcher* dispatcher = EventDispatcher::getInstance();
    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](Touch*, Event*) {
        stop();
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerKeyboard::create([this](const KeyEvent&) {
            stop();
            return true;
        }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerBack::create([this] { stop(); }), this);
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseMove = [this](const Point2& at) { onPointer(at); };
    mouse->onSecondaryClick = [this](const Point2&) {
        stop();
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(mouse, this);
    return true;
}

void DemoScreen::onEnter() {
    Layer::onEnter();
    if (gamesStarted_ == 0) newGame();
    schedule([this](float dt) { step(dt); }, 0.0f, kStepKey);
}

void DemoScreen::newGame() {
    std::optional<uint32_t> seed = seed_;
    // The next game of a seeded demo is the next seed's.
    if (seed_ && gamesStarted_ > 0) seed = *seed_ + static_cast<uint32_t>(gamesStarted_);
    ++gamesStarted_;
    session_.newGame(seed);
    session_.startBoard();
    view_->rebuild();
    view_->showDeal(session_.deal());
    bars_.showScore(0);
    bars_.showClock(0);
    clock_ = 0.0;
    std::vector<int> colours;
    for (int cell : session_.game().position().previews) {
        colours.push_back(session_.game().position().at(cell).colour);
    }
    bars_.showPreviews(colours);
    solver_.ask(session_.game().position());
    stage_ = Stage::Waiting;
    wait_ = kBetweenMoves;
}

void DemoScreen::step(float dt) {
    if (stopped_) return;
    // The clock runs as in a game, until the board is full.
    clock_ += dt;
    for (; clock_ >= 1.0; clock_ -= 1.0) {
        if (stage_ != Stage::Over && session_.tick()) {
            bars_.showClock(session_.game().position().playTime);
        }
    }
    wait_ -= dt;
    if (wait_ > 0) return;
    switch (stage_) {
        case Stage::Waiting: {
            const std::optional<SolverMove> move = solver_.answer();
            if (!move) return;
            move_ = *move;
            const PlaySession::Outcome out =
                move_.valid() ? session_.command(PlaySession::Command::select(move_.from))
                              : PlaySession::Outcome();
            if (out.kind != Played::Selected) {
                stage_ = Stage::Over;
                wait_ = kGameOverFor;
                return;
            }
            view_->play(out);
            stage_ = Stage::Selected;
            wait_ = kSelectedFor;
            return;
        }
        case Stage::Selected: {
            const PlaySession::Outcome out =
                session_.command(PlaySession::Command::moveTo(move_.to));
            if (out.kind != Played::MoveStarted) {
                // The rules refused the solver's move: the game cannot go on.
                stage_ = Stage::Over;
                wait_ = kGameOverFor;
                return;
            }
            view_->play(out);
            stage_ = Stage::Walking;
            wait_ = static_cast<double>(out.turn->route.size()) * LineCell::stepSeconds();
            return;
        }
        case Stage::Walking:
            if (const std::unique_ptr<TurnResult> turn = session_.arrive()) afterTurn(*turn);
            return;
        case Stage::Over:
            newGame();
            return;
    }
}

void DemoScreen::afterTurn(const TurnResult& turn) {
    ++movesPlayed_;
    view_->playArrival(turn);
    bars_.showScore(session_.game().position().score);
    if (turn.spawned) bars_.showPreviews(turn.spawn.colours);
    if (turn.boardFull) {
        stage_ = Stage::Over;
        wait_ = kGameOverFor;
        return;
    }
    solver_.ask(session_.game().position());
    stage_ = Stage::Waiting;
    wait_ = kBetweenMoves;
}

void DemoScreen::onPointer(const Point2& at) {
    // The first place it is seen at is where it rests; only a move away from there counts.
    if (!pointer_) {
        pointer_ = at;
        return;
    }
    const float dx = at.x - pointer_->x, dy = at.y - pointer_->y;
    if (dx * dx + dy * dy > kPointerSlack * kPointerSlack) stop();
}

void DemoScreen::stop() {
    if (stopped_) return;
    stopped_ = true;
    unschedule(kStepKey);
    solver_.withdraw();
    Director::getInstance()->popScene();
}
