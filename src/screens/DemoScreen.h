// The demo: a game that plays itself by the solver, at a pace a watcher can follow, shown as the
// play screen shows a game (the top bar and the board) with a line that says how to stop it. The
// menu opens it after a while without input, and `--demo` at start. It stores nothing and records
// nothing: its session has no store, and no history hears of its games. Any key, click or touch,
// or the pointer moved, ends it and brings back the screen below it. A game that ends is followed
// by the next one (the next seed, for a seeded demo), after a moment on the full board.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/Point2.h"
#include "engine/scene/Layer.h"
#include "game/EngineRandom.h"
#include "game/PlaySession.h"
#include "play/PlayBars.h"
#include "solver/SolverWorker.h"

namespace kovrat {
class Label;
class Scene;
}  // namespace kovrat
class BoardView;

class DemoScreen : public kovrat::Layer {
public:
    // The pace, in seconds: from a move's end to the next ball's selection (while the solver
    // thinks), the selected ball bouncing before it walks, and the full board at a game's end.
    static constexpr double kBetweenMoves = 0.7;
    static constexpr double kSelectedFor = 0.45;
    static constexpr double kGameOverFor = 4.0;
    // The pointer moved this far (design units) counts as the player being back.
    static constexpr float kPointerSlack = 12.0f;

    // A scene whose only child is a new demo, dealt from the seed or from the engine's source.
    static kovrat::Scene* createScene(std::optional<uint32_t> seed = std::nullopt);
    static DemoScreen* create(std::optional<uint32_t> seed = std::nullopt);
    bool init() override;
    void onEnter() override;

    const PlaySession& session() const { return session_; }
    // Moves played in all the demo's games.
    int movesPlayed() const { return movesPlayed_; }
    int gamesStarted() const { return gamesStarted_; }
    // The player is back: the screen below comes back (once).
    void stop();

private:
    explicit DemoScreen(std::optional<uint32_t> seed) : seed_(seed), session_(engineRandom_) {}
    // Deals the next game and shows it.
    void newGame();
    // The demo's clock, once a frame: the stages of a move one after another.
    void step(float dt);
    void afterTurn(const TurnResult& turn);
    void onPointer(const kovrat::Point2& at);

    enum class Stage { Waiting, Selected, Walking, Over };

    std::optional<uint32_t> seed_;
    EngineRandom engineRandom_;
    PlaySession session_;
    SolverWorker solver_;
    BoardView* view_ = nullptr;  // child
    PlayBars bars_;
    kovrat::Label* caption_ = nullptr;  // child
    Stage stage_ = Stage::Waiting;
    double wait_ = 0.0;   // seconds before the stage may end
    double clock_ = 0.0;  // of the game's clock, seconds not yet counted
    SolverMove move_;
    int movesPlayed_ = 0;
    int gamesStarted_ = 0;
    bool stopped_ = false;
    std::optional<kovrat::Point2> pointer_;
};
