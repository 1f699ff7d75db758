// The solver on a thread of its own, for a screen that must not wait for it: a hint, the demo's
// next move. The screen asks for a position and looks for the answer once a frame; a new question
// replaces one not yet answered, and an answer to a question replaced or withdrawn is dropped.
//
// Built without threads (KOVRAT_NO_THREADS, the browser), the question is answered at once on
// the caller's thread, within a budget small enough for one frame.
#pragma once

#include <cstdint>
#include <optional>

#include "game/model/Position.h"
#include "game/model/Rules.h"
#include "solver/Solver.h"

#ifndef KOVRAT_NO_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

class SolverWorker {
public:
    // The budget of a question answered on the caller's thread: a few milliseconds of a frame.
    static constexpr int kInFrameBudgetMs = 1;
    // The budget a question asked with `budgetMs` is answered with in this build.
    static constexpr int budgetFor(int budgetMs) {
#ifdef KOVRAT_NO_THREADS
        return budgetMs < kInFrameBudgetMs ? budgetMs : kInFrameBudgetMs;
#else
        return budgetMs;
#endif
    }

    explicit SolverWorker(const Rules& rules = Rules());
    // Waits for a move being thought about (at most one budget) and lets the thread go.
    ~SolverWorker();
    SolverWorker(const SolverWorker&) = delete;
    SolverWorker& operator=(const SolverWorker&) = delete;

    // Asks for the solver's move on `position`, thinking `budgetMs`; the answer to any earlier
    // question is no longer wanted.
    void ask(const Position& position, int budgetMs = Solver::kDefaultBudgetMs);
    // The answer once it is there (then taken: asked again, it is empty until the next answer).
    // An invalid move means no ball can move.
    std::optional<SolverMove> answer();
    // No answer is wanted any more.
    void withdraw();
    // A question is asked and not yet answered or withdrawn.
    bool waiting() const;
    // The rules the worker's solver plays by.
    const Rules& rules() const;

private:
#ifndef KOVRAT_NO_THREADS
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // The question, numbered: an answer counts only for the number last asked.
    uint64_t asked_ = 0;
    Position position_;
    int budgetMs_ = 0;
    bool pending_ = false;  // a question the thread has not taken yet
    bool waiting_ = false;
    std::optional<SolverMove> answer_;
    bool stop_ = false;
    Rules rules_;
    std::thread thread_;
#else
    Solver solver_;
    std::optional<SolverMove> answer_;
#endif
};
