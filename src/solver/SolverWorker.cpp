// One thread, one question at a time: the thread thinks with a solver of its own, and the answer
// is handed over under the lock.
#include "solver/SolverWorker.h"

#ifndef KOVRAT_NO_THREADS

// The thread starts with the worker, so that the first question is not held up by its start.
SolverWorker::SolverWorker(const Rules& rules) : rules_(rules), thread_([this] { run(); }) {}

SolverWorker::~SolverWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SolverWorker::ask(const Position& position, int budgetMs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++asked_;
        position_ = position;
        budgetMs_ = budgetMs;
        pending_ = true;
        waiting_ = true;
        answer_.reset();
    }
    wake_.notify_one();
}

std::optional<SolverMove> SolverWorker::answer() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<SolverMove> out = answer_;
    answer_.reset();
    return out;
}

void SolverWorker::withdraw() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later answer carries an older number than the next question's and is dropped.
    ++asked_;
    pending_ = false;
    waiting_ = false;
    answer_.reset();
}

bool SolverWorker::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

const Rules& SolverWorker::rules() const {
    return rules_;
}

void SolverWorker::run() {
    Solver solver(rules_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        pending_ = false;
        const uint64_t number = asked_;
        const Position position = position_;
        const int budget = budgetMs_;
        lock.unlock();
        const SolverMove move = solver.pick(position, budget);
        lock.lock();
        if (number == asked_) {
            answer_ = move;
            waiting_ = false;
        }
    }
}

#else

SolverWorker::SolverWorker(const Rules& rules) : solver_(rules) {}

SolverWorker::~SolverWorker() = default;

void SolverWorker::ask(const Position& position, int budgetMs) {
    answer_ = solver_.pick(position, budgetFor(budgetMs));
}

std::optional<SolverMove> SolverWorker::answer() {
    std::optional<SolverMove> out = answer_;
    answer_.reset();
    return out;
}

void SolverWorker::withdraw() {
    answer_.reset();
}

bool SolverWorker::waiting() const {
    return false;
}

const Rules& SolverWorker::rules() const {
    return solver_.rules();
}

#endif
