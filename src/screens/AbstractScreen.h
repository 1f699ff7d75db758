// The common base of the menu and play screens: the store page, sharing the store link, and
// sharing a picture of the running screen.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

class AbstractScreen : public kovrat::Layer {
public:
    ~AbstractScreen() override;

    // Calls `action` when the letter is pressed alone (Shift aside, no repeat) while `node` is in
    // the running scene; the listener goes with the node.
    static void onLetter(kovrat::Node* node, char letter, std::function<void()> action);

    // Opens the application's page in the store app.
    void goToStore(std::string appId);
    // Shares the store link with the game's title.
    void shareFb();
    // Takes a picture of the running scene and posts it one second later.
    void shareFbTakeScreen();
    // Draws the running scene into a JPEG of that name in the writable directory; returns the
    // file's full path, or the empty text when it could not be made.
    std::string sceenshot(std::string& fileName);

    static constexpr const char* kShareTitle = "Kovrat - Kovrat colors HD";
    static constexpr const char* kPictureName = "score.jpg";
    // The store's web page for the application id, which the shared link points to.
    static std::string storeWebLink(const std::string& appId);

protected:
    AbstractScreen() = default;

    std::string sharePhotoPath;
};
