// The platform service on a phone: every request goes to the host application's Java class.
#pragma once

#include "platform/PlatformHelper.h"

// Turns calls on the platform interface into single host calls, with texts handed over as C
// strings that stay valid until the call returns. It adds no state of its own. Except for
// getSerialNO the methods return nothing, so the caller learns no outcome here, and postOnWall
// reaches no host call.
class AndroidPlatformHelper : public PlatformHelper {
public:
    AndroidPlatformHelper() = default;
    ~AndroidPlatformHelper() override;

    std::string getSerialNO() override;
    void vibration() override;
    void supportByViber(std::string number) override;
    void supportByCall(std::string number) override;
    void loginFB() override;
    void logoutFB() override;
    void inviteFriends(std::string title, std::string message) override;
    void postOnWall(std::string name, std::string caption, std::string description,
                    std::string link, std::string picture, std::string message) override;
    void shareLinkOnWallFb(std::string title, std::string link) override;
    void inviteMessenger() override;
    void viewURL(std::string address) override;
    void fetchScores() override;
    void updateScore(int score) override;
    void postPhotoFacebook(std::string path) override;
};
