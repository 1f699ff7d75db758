// Store page, link share and picture share; every outside effect goes through the platform
// service.
#include "screens/AbstractScreen.h"

#include <cstdio>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/runtime/AudioOutput.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "platform/PlatformHelper.h"
#include "screens/Notice.h"
#include "screens/Toast.h"
#include "services/AppUtil.h"
#include "services/GameHistory.h"
#include "services/GameServices.h"
#include "services/SoundManager.h"

using namespace kovrat;

// Gives the screens built on it a regular check for trouble with saving, history and sound, letter
// shortcuts, and sharing. The check runs on entering and then by timer, and compares the present
// state with what GameServices remembers as told, so a change of screen does not repeat a message.
// For a shared picture, sceenshot() draws the running scene to a file, and shareFbTakeScreen()
// keeps the path in sharePhotoPath until the platform service posts it.
AbstractScreen::~AbstractScreen() = default;

void AbstractScreen::onEnter() {
    Layer::onEnter();
    // Checked at once because the timer's first call comes only after its interval.
    checkSaveState();
    schedule([this](float) { checkSaveState(); }, 1.0f, "checkSaveState");
}

// Works on changes. A save failing with error A is told once and stays quiet while A lasts; when
// saving works again, the remembered state is reset without a toast, so a later A counts as new.
void AbstractScreen::checkSaveState() {
    GameServices::SaveNotice& told = GameServices::current().saveNotice();
    // Once a run: a machine without a sound device plays without sound, and says so.
    if (!told.noSound && AudioOutput::getInstance()->isUnavailable()) {
        told.noSound = true;
        Notice::show("No sound device: the game plays without sound");
    }
    const SettingsStore::SaveState state = SettingsStore::getInstance()->getSaveState();
    const int problem = static_cast<int>(state.problem);
    // The error counts as well as the kind of problem: the same kind with another error is told
    // again.
    if (problem != told.problem || state.error != told.error) {
        told.problem = problem;
        told.error = state.error;
        if (state.problem != SettingsStore::Problem::None) {
            Toast::show(this, "cannot save the game\n" + state.reason);
        }
    }
    const std::string history = GameHistory::currentProblem();
    if (history == told.history) return;
    // Remembered before the comparison with the save's reason, so a history problem held back as a
    // duplicate counts as told and does not pop up on the next check.
    told.history = history;
    // A full disk stops both: one notice says it.
    if (!history.empty() && history != state.reason) {
        Toast::show(this, "cannot record the game\n" + history);
    }
}

void AbstractScreen::onLetter(Node* node, char letter, std::function<void()> action) {
    const Key key = keyOf(letter);
    auto* listener =
        EventListenerKeyboard::create([key, action = std::move(action)](const KeyEvent& k) {
            // False means the key was not used here. Refusing repeats makes a held key run the
            // action once.
            if (k.key != key || !k.plain() || k.repeat) return false;
            action();
            return true;
        });
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, node);
}

std::string AbstractScreen::storeWebLink(const std::string& appId) {
    return std::string("https://") + KOVRAT_STORE_HOST + "/store/apps/details?id=" + appId;
}

void AbstractScreen::goToStore(std::string appId) {
    PlatformHelper::getInstance()->openRatePage(appId);
}

void AbstractScreen::shareFb() {
    SoundManager::gI()->playSound("sound/click.wav");
    PlatformHelper::getInstance()->shareGame(
        kShareTitle, storeWebLink(KOVRAT_APP_ID),
        AppUtil::getInstance()->getHighScore("KEY_HIGHSCORE", 0));
}

std::string AbstractScreen::sceenshot(std::string& fileName) {
    Director* d = Director::getInstance();
    // Only the visible size is pictured; the casts below drop any fraction of a unit.
    Extent2 size = d->getVisibleSize();
    RenderTexture* target =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                              RenderTexture::PixelFormat::RGBA8888);
    if (!target) return std::string();
    target->begin();
    target->drawTree(d->getRunningScene());
    // Drawing goes into the texture only between begin() and end(), so the target is closed before
    // it is saved.
    target->end();
    std::string dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) return std::string();
    // Saving takes the bare file name, while the caller gets it joined to the writable directory;
    // the two must keep meaning the same place.
    if (!target->saveToFile(fileName, RenderTexture::Format::JPEG, true, nullptr)) {
        return std::string();
    }
    std::string path = dir + fileName;
    klog("save image to %s", path.c_str());
    return path;
}

void AbstractScreen::shareFbTakeScreen() {
    std::string name = kPictureName;
    // Taken before any delay, so the picture shows the scene as it was at the call.
    sharePhotoPath = sceenshot(name);
    PlatformHelper* platform = PlatformHelper::getInstance();
    const double delay = platform->photoPostDelay();
    // No delay means the post happens before this method returns.
    if (delay <= 0.0) {
        platform->postPhotoFacebook(sharePhotoPath);
        return;
    }
    // The post is an action of this screen: it goes with the screen if the screen goes first.
    runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([this] {
                                    // Reads the member when the wait is over, not when the action
                                    // is made, so the path must stay in sharePhotoPath until then.
                                    PlatformHelper::getInstance()->postPhotoFacebook(
                                        std::string(sharePhotoPath));
                                })}));
}
