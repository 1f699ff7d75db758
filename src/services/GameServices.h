// The game's services of one run, built by whoever runs the game (the desktop runner, the tests'
// harness, a tool) once the engine has its folders and settings: the sound switches, the history
// of finished games, and which save problem the player has been told about. Each is made on first
// use within the run and lives as long as it. While they live they are what SoundManager::gI()
// and GameHistory::getInstance() return, so the screens and the code the host calls reach them as
// they always did; when they go, the run's state goes with them, and the next run (or test)
// starts from what is stored. The settings and files are the engine's run (HeadlessEngine, the
// desktop runner), the platform is the host's for the whole process, and the scores and the
// layout keep nothing of their own.
#pragma once

#include <map>
#include <memory>
#include <string>

class GameHistory;
class SoundManager;

class GameServices {
public:
    // The causes of the last notices told, so that each is told once: why the settings were not
    // saved (SettingsStore::Problem and errno), and why a finished game was not recorded
    // (GameHistory's problem; empty for none).
    struct SaveNotice {
        int problem = 0;
        int error = 0;
        std::string history;
        bool noSound = false;  // that there is no sound device was told
    };

    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // The services of the running game: the last built that still lives; for code that runs
    // without a runner (a benchmark, the host's calls before a game has started), a set made
    // for the process on first use.
    static GameServices& current();

    SoundManager& sound();
    // The histories by board, each read on first use, and again when the writable directory has
    // changed since (GameHistory::getInstance keeps that rule).
    std::map<std::string, std::unique_ptr<GameHistory>>& histories() { return histories_; }
    SaveNotice& saveNotice() { return saveNotice_; }

private:
    GameServices* previous_ = nullptr;
    std::unique_ptr<SoundManager> sound_;
    std::map<std::string, std::unique_ptr<GameHistory>> histories_;
    SaveNotice saveNotice_;
};
