// The common base of the menu and play screens: the store page, sharing the store link, sharing
// a picture of the running screen, and the notice when the game cannot be saved.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

class AbstractScreen : public kovrat::Layer {
public:
    ~AbstractScreen() override;

    void onEnter() override;

    // Calls `action` when the letter is pressed alone (Shift aside, no repeat) while `node` is in
    // the running scene; the listener goes with the node.
    static void onLetter(kovrat::Node* node, char letter, std::function<void()> action);

    // Opens the application's page in the store app (on the desktop, the game's own page).
    void goToStore(std::string appId);
    // Shares the store link with the game's title (on the desktop, the game's own words with the
    // best score).
    void shareFb();
    // Takes a picture of the running scene and posts it, a second later for the host's share.
    void shareFbTakeScreen();
    // Draws the running scene into a JPEG of that name in the writable directory; returns the
    // file's full path, or the empty text when it could not be made.
    std::string sceenshot(std::string& fileName);

    static constexpr const char* kShareTitle = "Kovrat - Kovrat colors HD";
    static constexpr const char* kPictureName = "score.jpg";
    // The store's web page for the application id, which the shared link points to.
    static std::string storeWebLink(const std::string& appId);

    // Tells the player, in a toast, why the game cannot be saved, and why a finished game did not
    // reach the history: once per cause in a run of the game (GameServices keeps what was told;
    // a cause the settings' notice already gives is not told again for the history); a save that
    // works again clears it, so the same cause later is told again. Also, in a notice once a run,
    // that no sound device could be had. Every screen checks when it enters and then once a
    // second.
    void checkSaveState();

protected:
    AbstractScreen() = default;

    std::string sharePhotoPath;
};
