// Pictures of the game for the README, made on the headless back end: a player's session played
// with taps where a finger would land, and keys. The menu, a game in play (moves chosen by a
// simple greedy player until lines have scored), a ball selected with the keyboard's cursor and
// the cells it can reach, the route preview of a pointed-at cell, the help on how to play and its
// page of the keys, a button's tooltip, the question before a new game, the pause panel, the
// options, the game-over panel after the last move onto a board one move from full, that panel
// moved aside, and the scores screen over a history of seeded games the greedy player played
// before (in a tiny window, at a player's pace, their dates then spread over the weeks before
// today).
//
//   kovrat_screenshots OUT_DIR [WIDTHxHEIGHT ...]     (default: 720x1280 and 720x960)
//
// Writes OUT_DIR/<width>x<height>-{menu,play,reachable,route,rules,help,tooltip,question,pause,
// options,gameover,aside,scores}.png at full size.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/backend/headless/HeadlessEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/AtomicFile.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "pathfinding/Reachable.h"
#include "screens/MenuScreen.h"
#include "screens/PlayScreen.h"
#include "screens/ToolTip.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/GameOptions.h"
#include "services/GameServices.h"
#include "services/SoundManager.h"
#include "support/Bot.h"
#include "support/PlayProbe.h"

using namespace kovrat;

namespace {

const int kSide = Rules().boardSize;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "kovrat_screenshots: %s\n", why.c_str());
    std::exit(1);
}

class Session {
public:
    Session(int width, int height, const std::string& dataDir) {
        Log::setSink([](const std::string&) {});
        engine_ = std::make_unique<HeadlessEngine>(width, height, dataDir, KOVRAT_SOURCE_RESOURCES);
        services_ = std::make_unique<GameServices>();
        Random::seed(2024);
        Director* d = Director::getInstance();
        GameApp::setUpDisplay(d);
        ToolTip::install();
        d->runWithScene(MenuScreen::createScene());
        frames(1);
    }

    ~Session() {
        // The screens go before the engine does.
        Director::getInstance()->reset();
        services_.reset();
        engine_.reset();
        Log::setSink(nullptr);
    }

    void frames(int count) { engine_->frames(count); }
    void wait(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // A quick tap at a point in design units (origin bottom-left).
    void tap(const Point2& p) { engine_->tap(p); }

    // A key goes down, and a frame passes.
    void press(Key key, int mods = KEYMOD_NONE) {
        engine_->platform().pushKey(key, mods);
        frames(1);
    }

    // The mouse's pointer moves there, no button held.
    void hover(const Point2& p) {
        InputEvent e;
        e.kind = InputEvent::Kind::MouseMoved;
        HeadlessEngine::designToPixels(p, e.x, e.y);
        engine_->platform().pushEvent(e);
        frames(1);
    }

    Point2 cellCentre(int index) {
        LineCell* c = ktest::PlayProbe(screen()).cell(index);
        return c->getParent()->convertToWorldSpace(c->getPosition());
    }

    Button* button(const std::string& picture) {
        return findButton(Director::getInstance()->getRunningScene(), picture);
    }

    void tapButton(const std::string& picture) {
        Button* b = findButton(Director::getInstance()->getRunningScene(), picture);
        if (!b) fail("no button showing " + picture);
        Rect box = b->getBoundingBox();
        tap(b->getParent()->convertToWorldSpace(Point2(box.getMidX(), box.getMidY())));
    }

    void tapCell(int index) {
        LineCell* c = ktest::PlayProbe(screen()).cell(index);
        tap(c->getParent()->convertToWorldSpace(c->getPosition()));
    }

    PlayScreen* screen() const {
        PlayScreen* s = PlayScreen::gI();
        if (!s || ktest::PlayProbe(s).cellCount() !=
                      static_cast<size_t>(ktest::PlayProbe(s).game().rules().cellCount()))
            fail("the play screen is not running");
        return s;
    }

    void shoot(const std::string& path) {
        if (!engine_->platform().saveScreenshot(path)) fail("cannot write " + path);
        std::printf("%s\n", path.c_str());
    }

private:
    static Button* findButton(Node* node, const std::string& picture) {
        if (!node) return nullptr;
        if (auto* b = dynamic_cast<Button*>(node)) {
            if (b->isVisibleInTree() && b->getRendererNormal() &&
                b->getRendererNormal()->getFileName() == picture) {
                return b;
            }
        }
        for (Node* child : node->getChildren()) {
            if (Button* found = findButton(child, picture)) return found;
        }
        return nullptr;
    }

    std::unique_ptr<HeadlessEngine> engine_;
    std::unique_ptr<GameServices> services_;
};

// The board as colours: -1 for a cell without a full ball.
std::vector<int> ballsOf(const PlayScreen* s) {
    std::vector<int> balls(static_cast<size_t>(kSide * kSide), -1);
    const Position& p = ktest::PlayProbe(s).game().position();
    for (size_t i = 0; i < p.cells.size(); ++i) {
        if (p.cells[i].type == BALL) balls[i] = p.cells[i].colour;
    }
    return balls;
}

// The longest run of the colour through a cell, counting the cell itself.
int runThrough(const std::vector<int>& balls, int index, int colour) {
    const int r0 = index / kSide, c0 = index % kSide;
    const int directions[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
    int best = 1;
    for (const auto& dir : directions) {
        int run = 1;
        for (int sign : {1, -1}) {
            int r = r0 + sign * dir[0], c = c0 + sign * dir[1];
            while (r >= 0 && r < kSide && c >= 0 && c < kSide && balls[r * kSide + c] == colour) {
                ++run;
                r += sign * dir[0];
                c += sign * dir[1];
            }
        }
        best = std::max(best, run);
    }
    return best;
}

// The free cells a ball can walk to: up, down, left and right through cells without a ball.
std::vector<int> reachable(const std::vector<int>& balls, int from) {
    std::vector<bool> reached =
        reachableFrom(kSide, from, [&](int i) { return balls[static_cast<size_t>(i)] < 0; });
    std::vector<int> out;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (reached[static_cast<size_t>(i)]) out.push_back(i);
    }
    return out;
}

// The move that adds most to a run of its ball's colour (the run it joins against the run it
// leaves); ties go to the longer run, then to the first found.
bool greedyMove(const PlayScreen* s, int& from, int& to) {
    std::vector<int> balls = ballsOf(s);
    int bestGain = -100, bestRun = 0;
    for (int b = 0; b < kSide * kSide; ++b) {
        const int colour = balls[static_cast<size_t>(b)];
        if (colour < 0) continue;
        const int left = runThrough(balls, b, colour);
        balls[static_cast<size_t>(b)] = -1;
        for (int t : reachable(balls, b)) {
            const int run = runThrough(balls, t, colour);
            const int gain = run - left;
            if (gain > bestGain || (gain == bestGain && run > bestRun)) {
                bestGain = gain;
                bestRun = run;
                from = b;
                to = t;
            }
        }
        balls[static_cast<size_t>(b)] = colour;
    }
    return bestRun > 0;
}

// A full board of balls without five of a colour in a row anywhere, except for one preview ball
// (at `target`) next to the ball at `source`: moving that ball there fills the board, since the
// displaced preview ball takes the cell it left.
std::vector<RecordEntry> lastMoveBoard(int source, int target) {
    for (;;) {
        std::vector<int> colours(kSide * kSide);
        for (int& c : colours) c = static_cast<int>(Random::next() % 8);
        auto clean = [](const std::vector<int>& b) {
            for (int i = 0; i < kSide * kSide; ++i) {
                if (runThrough(b, i, b[static_cast<size_t>(i)]) >= 5) return false;
            }
            return true;
        };
        std::vector<int> after = colours;
        std::swap(after[static_cast<size_t>(source)], after[static_cast<size_t>(target)]);
        if (!clean(colours) || !clean(after)) continue;
        std::vector<RecordEntry> record;
        for (int i = 0; i < kSide * kSide; ++i) {
            record.push_back({i == target ? NEXT : BALL, colours[static_cast<size_t>(i)], true});
        }
        return record;
    }
}

// One move of the greedy player, tapped as a player would, and the time for it to play out.
bool playGreedyMove(Session& s) {
    int from = -1, to = -1;
    if (!greedyMove(s.screen(), from, to)) return false;
    s.tapCell(from);
    s.wait(0.2);
    s.tapCell(to);
    s.wait(1.2);
    if (std::getenv("KOVRAT_SHOTS_DEBUG")) {
        std::vector<int> b = ballsOf(s.screen());
        std::fprintf(
            stderr, "%d -> %d, score %d, %d balls\n", from, to,
            ktest::PlayProbe(s.screen()).score(),
            static_cast<int>(std::count_if(b.begin(), b.end(), [](int v) { return v >= 0; })));
    }
    return true;
}

// Earlier games for the scores screen: seeded games to the end, played by the greedy player in a
// tiny window (the same frames, far fewer pixels) at about a move every three seconds.
void playHistory(const std::string& dataDir, int games) {
    {
        Session s(90, 160, dataDir);
        for (int g = 0; g < games; ++g) {
            // Each game a seeded one, on a play screen of its own over the menu.
            const PlaySetup seeded = PlaySetup::seeded(20261101u + static_cast<uint32_t>(g));
            if (g > 0) Director::getInstance()->popScene();
            Director::getInstance()->pushScene(PlayScreen::createScene(seeded));
            s.wait(0.5);
            for (int k = 0; k < 600 && !s.screen()->isBoardFull(); ++k) {
                int from = -1, to = -1;
                if (!greedyMove(s.screen(), from, to)) break;
                s.tapCell(from);
                s.wait(0.4);
                s.tapCell(to);
                s.wait(2.4 + (k % 5) * 0.3);
            }
            if (!s.screen()->isBoardFull()) fail("a history game did not end");
            s.wait(0.5);
        }
    }
    // The games were played one after another just now; spread them over the weeks before today,
    // a game or two a day, as a player's would be.
    const std::string path = dataDir + GameHistory::kFileName;
    GameHistory played(path);
    GameHistory spread("");  // in memory: written below, once
    Log::setSink([](const std::string&) {});
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const size_t n = played.games().size();
    for (size_t i = 0; i < n; ++i) {
        GameRecord g = played.games()[i];
        g.finishedAt =
            now - static_cast<int64_t>(n - i) * 13 * 3600 - static_cast<int64_t>(i % 7) * 1500;
        spread.add(g);
    }
    Log::setSink(nullptr);
    const char* step = "";
    if (AtomicFile::replace(path, spread.toText(), step) != 0) fail("cannot write the history");
}

void shootSize(const std::string& outDir, int width, int height) {
    char pattern[] = "/tmp/kovrat-shots-XXXXXX";
    if (!mkdtemp(pattern)) fail("cannot make a data folder");
    const std::string dataDir = std::string(pattern) + "/";
    const std::string prefix = outDir + "/" + std::to_string(width) + "x" + std::to_string(height);
    playHistory(dataDir, 40);
    {
        Session s(width, height, dataDir);
        s.wait(0.5);
        s.tapButton("res/btn_newgame.png");
        s.wait(1.0);

        // A few moves, until lines have scored.
        int moves = 0;
        while (moves < 40 && (moves < 10 || ktest::PlayProbe(s.screen()).score() < 10)) {
            if (!playGreedyMove(s)) fail("no move left in the first moves");
            if (ktest::PlayProbe(s.screen()).boardFull())
                fail("the game ended while playing the first moves");
            ++moves;
        }
        if (ktest::PlayProbe(s.screen()).score() <= 0) fail("no line scored");
        s.wait(1.0);
        s.shoot(prefix + "-play.png");

        // The keyboard's cursor onto the ball with most room, Return selects it: the cells it
        // can reach are marked.
        int ball = -1;
        size_t room = 0;
        const std::vector<int> balls = ballsOf(s.screen());
        for (int i = 0; i < kSide * kSide; ++i) {
            if (balls[static_cast<size_t>(i)] < 0) continue;
            const size_t n = reachable(balls, i).size();
            if (n > room) {
                room = n;
                ball = i;
            }
        }
        if (ball < 0) fail("no ball to select");
        while (s.screen()->cursor() % kSide < ball % kSide) s.press(Key::Right);
        while (s.screen()->cursor() % kSide > ball % kSide) s.press(Key::Left);
        while (s.screen()->cursor() / kSide < ball / kSide) s.press(Key::Down);
        while (s.screen()->cursor() / kSide > ball / kSide) s.press(Key::Up);
        s.press(Key::Return);
        s.wait(0.5);
        s.shoot(prefix + "-reachable.png");

        // The route preview: the pointer on the farthest reachable cell.
        GameOptions::setRoutePreview(true);
        int far = -1;
        for (int t : reachable(balls, ball)) {
            auto distance = [&](int i) {
                return std::abs(i % kSide - ball % kSide) + std::abs(i / kSide - ball / kSide);
            };
            if (far < 0 || distance(t) > distance(far)) far = t;
        }
        s.hover(s.cellCentre(far));
        s.wait(0.5);
        s.shoot(prefix + "-route.png");
        GameOptions::setRoutePreview(false);
        s.press(Key::Escape);  // the ball is put down

        s.press(Key::F1);
        s.wait(0.5);
        s.shoot(prefix + "-rules.png");
        s.press(Key::F1);
        s.wait(0.5);
        s.shoot(prefix + "-help.png");
        s.press(Key::Escape);

        // The pointer resting on the undo button: its tooltip names its key.
        if (Button* undo = s.button("res/btn_undo.png")) {
            const Rect box = undo->getBoundingBox();
            s.hover(undo->getParent()->convertToWorldSpace(Point2(box.getMidX(), box.getMidY())));
        }
        s.wait(1.0);
        s.shoot(prefix + "-tooltip.png");
        s.hover(Point2(2, 2));

        // N asks before a new game over the one in progress, the focus on keeping it.
        s.press(keyOf('n'));
        s.wait(0.5);
        s.shoot(prefix + "-question.png");
        s.press(Key::Escape);

        s.tapButton("res/btn_menu1.png");
        s.wait(1.0);
        s.shoot(prefix + "-pause.png");
        s.press(keyOf('o'));
        s.wait(0.5);
        s.shoot(prefix + "-options.png");
        s.press(Key::Escape);

        // Back to the menu, where the stored game can be resumed.
        s.tapButton("res/btn_back.png");
        s.wait(1.0);
        s.shoot(prefix + "-menu.png");
        s.tapButton("res/btn_resume.png");
        s.wait(1.0);

        // Played on to the end. Should the greedy player keep the board open for too long, the
        // game goes on from a board one move from full instead.
        for (int k = 0; k < 200 && !ktest::PlayProbe(s.screen()).boardFull(); ++k) {
            if (!playGreedyMove(s)) break;
        }
        PlayScreen* p = s.screen();
        ktest::PlayProbe probe(p);
        if (!probe.boardFull()) {
            const int source = 4 * kSide + 3, target = 4 * kSide + 4;
            probe.setRecord(lastMoveBoard(source, target));
            s.wait(1.0);
            s.tapCell(source);
            s.wait(0.3);
            s.tapCell(target);
        }
        s.wait(2.0);
        if (!probe.gameOverShown()) fail("the game did not end");
        s.shoot(prefix + "-gameover.png");

        s.tapButton("res/btn_board.png");
        s.wait(1.0);
        s.shoot(prefix + "-aside.png");

        // The scores, from the menu.
        s.tapButton("res/btn_board.png");
        s.wait(0.5);
        s.tapButton("res/btn_back.png");
        s.wait(1.0);
        s.tapButton("res/btn_scores.png");
        s.wait(1.0);
        s.shoot(prefix + "-scores.png");
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

}  // namespace

// A game in play on each of the other boards: chosen in the options, dealt from the menu, played
// by the line-seeking bot until lines have scored.
void shootBoards(const std::string& outDir, int width, int height) {
    const std::string prefix = outDir + "/" + std::to_string(width) + "x" + std::to_string(height);
    for (const Rules& rules : Rules::presets()) {
        if (rules.id == Rules().id) continue;
        char pattern[] = "/tmp/kovrat-shots-XXXXXX";
        if (!mkdtemp(pattern)) fail("cannot make a data folder");
        const std::string dataDir = std::string(pattern) + "/";
        {
            Session s(width, height, dataDir);
            GameOptions::setBoard(rules.id);
            s.wait(0.5);
            s.tapButton("res/btn_newgame.png");
            s.wait(1.0);
            std::mt19937 rng(20261224);
            int moves = 0;
            while (moves < 40 && (moves < 8 || ktest::PlayProbe(s.screen()).score() < 10)) {
                const ktest::BotMove m = ktest::seekLines(ktest::PlayProbe(s.screen()).game(), rng);
                if (m.steps == 0 || ktest::PlayProbe(s.screen()).boardFull()) break;
                s.tapCell(m.from);
                s.wait(0.2);
                s.tapCell(m.to);
                s.wait(1.2);
                ++moves;
            }
            if (ktest::PlayProbe(s.screen()).game().rules().id != rules.id) {
                fail("the game is not on the " + rules.id + " board");
            }
            s.wait(1.0);
            s.shoot(prefix + "-play-" + rules.id + ".png");
        }
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [WIDTHxHEIGHT ...]\n", argv[0]);
        return 2;
    }
    const std::string outDir = argv[1];
    std::filesystem::create_directories(outDir);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 2; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            fail(std::string("not a size: ") + argv[i]);
        }
        sizes.emplace_back(w, h);
    }
    if (sizes.empty()) sizes = {{720, 1280}, {720, 960}};
    for (const auto& size : sizes) {
        shootSize(outDir, size.first, size.second);
        shootBoards(outDir, size.first, size.second);
    }
    return 0;
}
