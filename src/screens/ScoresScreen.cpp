// The scores screen's layout. Everything is placed in a 720 × 1280 frame that is scaled to the
// window as the menu's widgets are, so the table, the statistics and the charts keep their
// proportions on any window.
#include "screens/ScoresScreen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "screens/KeyBindings.h"
#include "screens/NewGameQuestion.h"
#include "screens/PlayScreen.h"
#include "screens/ScoreChart.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/ScoreTable.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
// Shows one board's history as a single node tree that is thrown away and built anew whenever the
// screen is entered or the board changes. The background and the listeners are set up once in
// init() and last as long as the screen. board_ links the rest: onEnter() fills it the first time,
// clickBoard() moves it on, and build() and clickDaily() read it. Everything drawn from the
// history hangs under content, so replacing that one node refreshes the table, the statistics and
// the charts together.
constexpr float kWidth = 720, kHeight = 1280;
const char* const kFont = "fonts/font_digital.fnt";
const Color3B kCaptionColour(150, 200, 240);
const Color3B kSeedColour(255, 214, 120);
const Color4B kMarkColour(255, 170, 60, 70);

// Table columns: the x of each and how the text hangs from it.
constexpr float kRankX = 30, kScoreX = 195, kDateX = 215, kTimeX = 405, kSeedX = 545;
// The sign of a game played with a hint, between the rank (two digits) and a five-digit score.
constexpr float kHintX = 88;
const char* const kHintSign = "res/mark_hint.png";
constexpr float kHeaderY = 1110, kFirstRowY = 1065, kRowStep = 42;
constexpr float kRowScale = 0.5f, kCaptionScale = 0.34f, kStatScale = 0.45f;

Label* text(Node* parent, const std::string& value, float x, float y, float scale,
            float anchorX = 0) {
    Label* label = Label::createWithBMFont(kFont, value);
    if (!label) return nullptr;
    label->setAnchorPoint(Point2(anchorX, 0.5f));
    label->setPosition(x, y);
    label->setScale(scale);
    parent->addChild(label, 1);
    return label;
}

Label* caption(Node* parent, const std::string& value, float x, float y, float anchorX = 0) {
    Label* label = text(parent, value, x, y, kCaptionScale, anchorX);
    if (label) label->setColor(kCaptionColour);
    return label;
}

std::string upper(std::string text) {
    // std::toupper is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One digit after the point: 1234.56 gives "1234.6".
std::string decimal(double value) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f", value);
    return out;
}
}  // namespace

ScoresScreen* ScoresScreen::create() {
    // The screen joins the autorelease pool only once init() has succeeded; a failed one is
    // deleted directly, so the two ways of freeing it never meet.
    auto* screen = new ScoresScreen();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

Scene* ScoresScreen::createScene() {
    ScoresScreen* screen = ScoresScreen::create();
    if (!screen) return nullptr;
    Scene* scene = Scene::create();
    if (scene) scene->addChild(screen);
    return scene;
}

ScoresScreen::~ScoresScreen() {
    // Null when init() gave up before creating the listener. It is removed before the release,
    // while the reference taken in init() still keeps the pointer valid.
    if (backListener) EventDispatcher::getInstance()->removeEventListener(backListener);
    safeRelease(backListener);
}

bool ScoresScreen::init() {
    AppUtil::getInstance();
    if (!AbstractScreen::init()) return false;
    const Extent2 visible = Director::getInstance()->getVisibleSize();

    Sprite* background = Sprite::create("res/bg.png");
    background->setPosition(visible.width / 2, visible.height / 2);
    AppUtil::setScale(background, SCALE_XY);
    addChild(background, 0);

    // Its keys, from the key table the help shows.
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(
        EventListenerKeyboard::create([this](const KeyEvent& k) {
            // Keys call the same handlers as the buttons, click sound included. They pass a null
            // sender, so those handlers must go on ignoring their argument.
            switch (commandFor(KeyContext::SCORES, k)) {
                case KeyCommand::NEXT_BOARD:
                    clickBoard(nullptr);
                    return true;
                case KeyCommand::DAILY:
                    clickDaily(nullptr);
                    return true;
                default:
                    return false;
            }
        }),
        this);
    backListener = EventListenerBack::create([this] { clickBack(nullptr); });
    // Balanced by the safeRelease in the destructor.
    backListener->retain();
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(backListener, this);
    return true;
}

void ScoresScreen::onEnter() {
    AbstractScreen::onEnter();
    // Only the first entry picks the board. Coming back from a game finds board_ already set and
    // keeps the board the player was looking at.
    if (board_.empty()) board_ = PlayScreen::newGameSetup().rules.id;
    build();
}

void ScoresScreen::clickBoard(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    board_ = Rules::nextPreset(board_).id;
    build();
}

// Needs board_ to be set, which onEnter() sees to. The old tree leaves its parent before content
// is pointed at the new one, so two never show at once.
void ScoresScreen::build() {
    if (content) content->removeFromParent();
    const Extent2 visible = Director::getInstance()->getVisibleSize();
    content = Node::create();
    content->setContentSize(Extent2(kWidth, kHeight));
    content->setAnchorPoint(Point2(0.5f, 0.5f));
    content->setPosition(visible.width / 2, visible.height / 2);
    AppUtil::setScale(content, SCALE_MIN);
    addChild(content, 1);

    Sprite* title = Sprite::create("res/txt_scores.png");
    title->setPosition(kWidth / 2, 1200);
    content->addChild(title, 1);
    // Which board's games these are, and the way to the next board's.
    const Rules* rules = Rules::preset(board_);
    // An id without a preset falls back to the first one. From here on rules->id is used instead
    // of board_, so the caption and the history agree.
    if (!rules) rules = &Rules::presets().front();
    const std::string name = rules->id + " board " + std::to_string(rules->boardSize) + "x" +
                             std::to_string(rules->boardSize);
    // An id "abc" with a board size of 9 reads "ABC BOARD 9X9".
    if (Label* label = caption(content, upper(name), kWidth / 2, 1142, 0.5f)) {
        label->setName(kBoardName);
    }
    Button* boards = Button::create("res/btn_board.png");
    boards->setPosition(666, 1200);
    boards->setScale(0.7f);
    boards->addClickEventListener([this](Ref* sender) { clickBoard(sender); });
    boards->setToolTip("Another board's scores (B)");
    content->addChild(boards, 1);

    // The table of the ten best; the latest game's row is marked when it made the table.
    const GameHistory* history = GameHistory::getInstance(rules->id);
    const std::vector<GameRecord>& games = history->games();
    // These are indexes into games, not records, which is what lets the loop below recognise the
    // latest game.
    const std::vector<size_t> best = ScoreTable::best(games);
    // The rank column needs no heading: its numbers are 1 to 10.
    caption(content, "SCORE", kScoreX, kHeaderY, 1);
    caption(content, "DATE", kDateX, kHeaderY);
    caption(content, "TIME", kTimeX, kHeaderY);
    caption(content, "SEED", kSeedX, kHeaderY);
    if (best.empty()) {
        caption(content, "NO FINISHED GAME YET", kWidth / 2, kFirstRowY - 4 * kRowStep, 0.5f);
    }
    for (size_t rank = 0; rank < best.size(); ++rank) {
        const GameRecord& g = games[best[rank]];
        // Rank 0 sits at 1065 and rank 9 at 1065 - 378 = 687, just above the first row of
        // statistics at 630.
        const float y = kFirstRowY - kRowStep * static_cast<float>(rank);
        Node* row = Node::create();
        row->setName(kRow);
        row->setTag(g.score);
        content->addChild(row, 1);
        // The newest game is the last in the list: of 37 games it has index 36. No row is marked
        // when that index is not among the best.
        if (best[rank] + 1 == games.size()) {
            LayerColor* band = LayerColor::create(kMarkColour, kWidth - 30, kRowStep - 4);
            // A colour layer is placed by its bottom-left corner, so it drops by half its height
            // to centre on the text: the first row's band runs from 1046 to 1084. It is a child of
            // content at order 0, behind the rows at order 1.
            band->setPosition(15, y - (kRowStep - 4) / 2);
            band->setName(kMarked);
            content->addChild(band, 0);
        }
        text(row, std::to_string(rank + 1), kRankX, y, kRowScale);
        text(row, std::to_string(g.score), kScoreX, y, kRowScale, 1);
        text(row, ScoreTable::localDate(g.finishedAt), kDateX, y, kRowScale);
        text(row, ScoreTable::duration(g.seconds), kTimeX, y, kRowScale);
        // The test is whether a seed was recorded, not its value: a seed of 0 is printed as 0, and
        // a dash means there is none.
        if (Label* seed = text(row, g.seed ? std::to_string(*g.seed) : "-", kSeedX, y, kRowScale)) {
            seed->setColor(kSeedColour);
        }
        // A game in which a hint was shown: the hint's bulb between the rank and the score.
        if (g.hinted) {
            if (Sprite* sign = Sprite::create(kHintSign)) {
                sign->setName(kHinted);
                sign->setPosition(kHintX, y);
                row->addChild(sign, 1);
            }
        }
    }

    // The statistics, two to a row.
    const ScoreTable::Statistics s = ScoreTable::statistics(*history);
    const std::pair<const char*, std::string> stats[] = {
        {"GAMES", std::to_string(s.games)},
        {"BEST", std::to_string(s.best)},
        {"AVERAGE", decimal(s.average)},
        {"MEDIAN", decimal(s.median)},
        {"TIME PLAYED", ScoreTable::duration(s.seconds)},
        {"LINES", std::to_string(s.lines)},
        {"LONGEST RUN", std::to_string(s.longestRun)},
        {"UNFINISHED", std::to_string(s.unfinished)},
    };
    for (size_t i = 0; i < std::size(stats); ++i) {
        // Odd entries go in the right column, and i / 2 drops the remainder to give the row.
        // LINES, at i = 5, starts at x 380 with y = 630 - 80 = 550. Eight entries end at 510; a
        // ninth would land at 470, close to the chart headings at 450.
        const float left = i % 2 ? 380 : 30, right = i % 2 ? 690 : 340;
        const float y = 630 - 40 * static_cast<float>(i / 2);
        caption(content, stats[i].first, left, y);
        if (Label* value = text(content, stats[i].second, right, y, kStatScale, 1)) {
            value->setName(kStat);
        }
    }

    // The last fifty scores beside the runs by length; a game left unfinished has none.
    std::vector<int> finished;
    for (const GameRecord& g : games) {
        if (!g.unfinished) finished.push_back(g.score);
    }
    // The subtraction is unsigned and would wrap with fewer than fifty scores, so it is made only
    // when there are more. With 63 finished games from is 13, and the chart gets the scores at 13
    // to 62.
    const size_t from =
        finished.size() > ScoreChart::kLastGames ? finished.size() - ScoreChart::kLastGames : 0;
    // The running best has to start from the games cut off on the left. With none cut off the
    // range would be empty and its maximum must not be read, so 0 stands in.
    const int bestBefore =
        from > 0 ? *std::max_element(finished.begin(), finished.begin() + from) : 0;
    const std::vector<int> last(finished.begin() + from, finished.end());
    caption(content, "LAST 50 GAMES", 30, 450);
    Node* chart = ScoreChart::createScores(last, bestBefore, 440, 160);
    chart->setPosition(30, 250);
    chart->setName(kScores);
    content->addChild(chart, 1);
    caption(content, "RUNS", 500, 450);
    // The run lengths are written below this node's bottom edge, so the strip just under y 250 is
    // taken.
    Node* runs = ScoreChart::createRuns(s.runs, 190, 160);
    runs->setPosition(500, 250);
    runs->setName(kRuns);
    content->addChild(runs, 1);

    // The game of the day, with its seed, and the way back.
    const uint32_t today = ScoreTable::dailySeed(std::time(nullptr));
    caption(content, "TODAY: SEED " + std::to_string(today), 190, 185, 0.5f);
    Button* daily = Button::create("res/btn_daily.png");
    daily->setPosition(190, 120);
    daily->addClickEventListener([this](Ref* sender) { clickDaily(sender); });
    daily->setToolTip("Play the game of the day (D)");
    content->addChild(daily, 1);
    Button* back = Button::create("res/btn_back.png");
    back->setPosition(545, 120);
    back->setScale(0.9f);
    back->addClickEventListener([this](Ref* sender) { clickBack(sender); });
    back->setToolTip("Back to the menu (Esc)");
    content->addChild(back, 1);
}

void ScoresScreen::clickDaily(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    // Starts from the setup of an ordinary new game and replaces only the seed and the rules;
    // whatever else the setup holds stays as it is.
    PlaySetup daily = PlayScreen::newGameSetup();
    // Worked out from the clock at the click, not read back from the caption that build() wrote.
    daily.seed = ScoreTable::dailySeed(std::time(nullptr));
    // An id without a preset leaves the new game's own rules in place.
    if (const Rules* shown = Rules::preset(board_)) daily.rules = *shown;
    NewGameQuestion::openPlayScreen(this, daily);
}

void ScoresScreen::clickBack(Ref*) {
    SoundManager::gI()->playSound("sound/click.wav");
    // Relies on the screen having been pushed over another scene, which shows again once this one
    // is popped.
    Director::getInstance()->popScene();
}
