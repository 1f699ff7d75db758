// The shared part of the platform service: the single instance and the host's answers.
#include "platform/PlatformHelper.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/runtime/JniHelper.h"
#include "platform/AndroidPlatformHelper.h"
#include "platform/DesktopPlatformHelper.h"

PlatformHelper* PlatformHelper::s_platformhelper = nullptr;

namespace {

// Guards s_platformhelper: the first call may come from a host callback's thread while the main
// thread asks for the device identifier.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::atomic<int> gInstancesCreated{0};

}  // namespace

PlatformHelper::PlatformHelper() {
    gInstancesCreated.fetch_add(1);
}

PlatformHelper::~PlatformHelper() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (s_platformhelper == this) s_platformhelper = nullptr;
}

PlatformHelper* PlatformHelper::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!s_platformhelper) {
        if (kovrat::JniHelper::getJavaVM()) {
            s_platformhelper = new AndroidPlatformHelper();
        } else {
            s_platformhelper = new DesktopPlatformHelper();
        }
    }
    return s_platformhelper;
}

int PlatformHelper::instancesCreated() {
    return gInstancesCreated.load();
}

void PlatformHelper::receiveLoginFB(std::string token, std::string second, std::string third) {
    // The texts are credentials: they never go into the log.
    klog("PlatformHelper::receiveLoginFB");
    if (!token.empty() || !second.empty())
        klog("PlatformHelper::receiveLoginFB: a login result arrived");
}

void PlatformHelper::callbackPlatform(int code, std::string text) {
    klog("PlatformHelper::callbackPlatform=%s", text.c_str());
    if (code == 1002) klog("ID_COMMAND_ERRORFB");
}

void PlatformHelper::onFacebookError() {}

void PlatformHelper::onListScoreFB(ScoreList list) {
    {
        std::lock_guard<std::mutex> lock(listMutex_);
        listScoreFB.swap(list);
    }
    klog("PlatformHelper::onListScoreFB");
    klog("PlatformHelper::onListScoreFB1");
}

PlatformHelper::ScoreList PlatformHelper::getListScoreFB() const {
    std::lock_guard<std::mutex> lock(listMutex_);
    return listScoreFB;
}
