// A platform service that writes down every request instead of passing it to a host, installed as
// the game's single instance for the length of a test.
#pragma once

#include <string>
#include <vector>

#include "platform/PlatformHelper.h"

namespace ktest {

class RecordingPlatform : public PlatformHelper {
public:
    struct Call {
        std::string name;
        // Arguments in parameter order, as text; empty for a request that takes none.
        std::vector<std::string> args;
    };

    // Becomes PlatformHelper::getInstance() until destroyed.
    RecordingPlatform();
    ~RecordingPlatform() override;

    // Grows until the test clears it, and has no lock, so requests and reads belong on one thread.
    std::vector<Call> calls;
    std::vector<Call> callsNamed(const std::string& name) const;
    // Read at each getSerialNO() call, so a test may change it midway.
    std::string serial = "device-1234";

    std::string getSerialNO() override { return serial; }
    void vibration() override { calls.push_back({"vibration", {}}); }
    void supportByViber(std::string n) override { calls.push_back({"supportByViber", {n}}); }
    void supportByCall(std::string n) override { calls.push_back({"supportByCall", {n}}); }
    void loginFB() override { calls.push_back({"loginFB", {}}); }
    void logoutFB() override { calls.push_back({"logoutFB", {}}); }
    void inviteFriends(std::string a, std::string b) override {
        calls.push_back({"inviteFriends", {a, b}});
    }
    void postOnWall(std::string a, std::string b, std::string c, std::string d, std::string e,
                    std::string f) override {
        calls.push_back({"postOnWall", {a, b, c, d, e, f}});
    }
    void shareLinkOnWallFb(std::string title, std::string link) override {
        calls.push_back({"shareLinkOnWallFb", {title, link}});
    }
    void inviteMessenger() override { calls.push_back({"inviteMessenger", {}}); }
    void viewURL(std::string address) override { calls.push_back({"viewURL", {address}}); }
    void fetchScores() override { calls.push_back({"fetchScores", {}}); }
    void updateScore(int n) override { calls.push_back({"updateScore", {std::to_string(n)}}); }
    void postPhotoFacebook(std::string path) override {
        calls.push_back({"postPhotoFacebook", {path}});
    }
    // The host's second by default; a desktop's 0 when set so.
    double postDelay = 1.0;
    double photoPostDelay() const override { return postDelay; }

private:
    // Not owned, only put back by the destructor, so it has to outlive this recorder.
    PlatformHelper* previous_;
};

}  // namespace ktest
