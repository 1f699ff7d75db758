// The shared part of the platform service: the single instance and the host's answers.
#include "platform/PlatformHelper.h"

#include <atomic>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/runtime/JniHelper.h"
#include "json/JSONUtils.h"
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

void PlatformHelper::openRatePage(const std::string& appId) {
    viewURL("market://details?id=" + appId);
}

void PlatformHelper::shareGame(const std::string& title, const std::string& link, int) {
    shareLinkOnWallFb(title, link);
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
    if (!token.empty() || !second.empty()) {
        klog("PlatformHelper::receiveLoginFB: a login result arrived");
    }
}

void PlatformHelper::callbackPlatform(int code, std::string text) {
    klog("PlatformHelper::callbackPlatform=%s", text.c_str());
    if (code == 1002) klog("ID_COMMAND_ERRORFB");
}

void PlatformHelper::onFacebookError() {}

void PlatformHelper::onListScoreFBAndroid(std::string json) {
    using kovrat::Variant;
    using kovrat::VariantMap;
    klog("PlatformHelper::onListScoreFBAndroid=%s", json.c_str());
    const Variant root = JSONUtils::gI()->valueFromString(json);
    // Text that is no object at all (unreadable, null, a scalar or an array root) and an empty
    // object both clear the stored list.
    static const VariantMap kNoMembers;
    const VariantMap& members = root.getType() == Variant::Type::MAP ? root.asMap() : kNoMembers;
    if (members.empty()) {
        onListScoreFB(ScoreList());
        klog("PlatformHelper::onListScoreFBAndroid2");
        return;
    }
    // A missing or malformed "data" is not a list at all: what is stored stays.
    const Variant& data = kovrat::valueForKey(members, "data");
    if (data.getType() != Variant::Type::VECTOR || data.asVector().empty()) return;
    const kovrat::VariantVector& elements = data.asVector();
    klog("PlatformHelper::onListScoreFBAndroid-Size=%lu",
         static_cast<unsigned long>(elements.size()));

    ScoreList list;
    list.reserve(elements.size());
    // An element that is not an object with an object "user" is skipped; the index in the log
    // stays the element's place in the host's array.
    for (size_t index = 0; index < elements.size(); ++index) {
        const Variant& element = elements[index];
        if (element.getType() != Variant::Type::MAP) continue;
        const Variant& user = kovrat::valueForKey(element.asMap(), "user");
        if (user.getType() != Variant::Type::MAP) continue;
        ScoreEntry entry;
        entry["Name"] = kovrat::valueForKey(user.asMap(), "name").asString();
        entry["Id"] = kovrat::valueForKey(user.asMap(), "id").asString();
        char score[16];
        std::snprintf(score, sizeof score, "%d",
                      kovrat::valueForKey(element.asMap(), "score").asInt());
        entry["Score"] = score;
        klog("Map(%d)=Name%s, Score=%s, Id=%s", static_cast<int>(index), entry["Name"].c_str(),
             entry["Score"].c_str(), entry["Id"].c_str());
        list.push_back(std::move(entry));
    }
    onListScoreFB(std::move(list));
    klog("PlatformHelper::onListScoreFBAndroid2");
}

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
