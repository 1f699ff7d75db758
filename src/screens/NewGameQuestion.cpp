// The question before a new game, and the play screen opened after it.
#include "screens/NewGameQuestion.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TransitionSlideInR.h"
#include "engine/scene/Scene.h"
#include "game/GameStore.h"
#include "screens/ConfirmPanel.h"
#include "screens/PlayScreen.h"
#include "services/SoundManager.h"

using namespace kovrat;

ConfirmPanel* NewGameQuestion::create(std::function<void()> onYes) {
    return ConfirmPanel::create("Start a new game?", "res/btn_newgame.png", std::move(onYes),
                                "The game in progress goes into the scores as unfinished.");
}

void NewGameQuestion::openPlayScreen(Node* screen, std::optional<uint32_t> seed, bool slideIn) {
    // Starts from the usual setup and replaces only its seed; with no seed given, that field is
    // emptied.
    PlaySetup setup = PlayScreen::newGameSetup();
    setup.seed = seed;
    openPlayScreen(screen, setup, slideIn);
}

void NewGameQuestion::openPlayScreen(Node* screen, const PlaySetup& setup, bool slideIn) {
    // Holds copies of the setup and the flag, because a yes comes long after this function has
    // returned and references would dangle by then.
    const auto open = [setup, slideIn] {
        Scene* play = PlayScreen::createScene(setup);
        // Without a play scene nothing is pushed and the current screen stays.
        if (!play) return;
        Director::getInstance()->pushScene(slideIn ? TransitionSlideInR::create(0.2f, play) : play);
    };
    if (!PlayScreen::hasStoredGame()) {
        open();
        return;
    }
    ConfirmPanel* question = create([open] {
        SoundManager::gI()->playSound("sound/click.wav");
        // The stored game is put away before the new play screen is created, so that screen starts
        // with the old game already settled.
        GameStore::abandonStored();
        open();
    });
    if (question && screen) screen->addChild(question, ModalLayer::kZ);
}
