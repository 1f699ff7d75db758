// Forwards each request to its host call; the host application decides what happens next.
#include "platform/AndroidPlatformHelper.h"

#include "engine/base/Log.h"
#include "platform/HostCalls.h"

AndroidPlatformHelper::~AndroidPlatformHelper() = default;

std::string AndroidPlatformHelper::getSerialNO() {
    return serialNOJNI();
}

void AndroidPlatformHelper::vibration() {
    klog("AndroidPlatformHelper::vibration");
    vibrationJNI();
}

void AndroidPlatformHelper::supportByViber(std::string number) {
    callViberJNI(number.c_str());
}

void AndroidPlatformHelper::supportByCall(std::string number) {
    callPhoneJNI(number.c_str());
}

void AndroidPlatformHelper::loginFB() {
    loginFBJNI();
}

void AndroidPlatformHelper::logoutFB() {
    logoutFBJNI();
}

void AndroidPlatformHelper::inviteFriends(std::string title, std::string message) {
    inviteFriendFBJNI(title.c_str(), message.c_str());
}

// The host offers no wall post with all these parts; the link share is what the game uses.
void AndroidPlatformHelper::postOnWall(std::string, std::string, std::string, std::string,
                                       std::string, std::string) {}

void AndroidPlatformHelper::shareLinkOnWallFb(std::string title, std::string link) {
    shareLinkOnWallFbJNI(title.c_str(), link.c_str());
}

void AndroidPlatformHelper::inviteMessenger() {
    inviteMessagerJNI();
}

void AndroidPlatformHelper::viewURL(std::string address) {
    viewURLJNI(address.c_str());
}

void AndroidPlatformHelper::fetchScores() {
    fetchScoresJNI();
}

void AndroidPlatformHelper::updateScore(int score) {
    updateScoreJNI(score);
}

void AndroidPlatformHelper::postPhotoFacebook(std::string path) {
    postPhotoFacebookJNI(path.c_str());
}
