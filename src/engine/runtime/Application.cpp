// Launch and the desktop frame loop.
#include "engine/runtime/Application.h"

#include <algorithm>

#include "engine/backend/Platform.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

namespace kovrat {

Application* Application::s_instance = nullptr;

Application::Application() {
    s_instance = this;
}

Application::~Application() {
    // A newer Application may have taken the slot since, and its registration must survive this
    // one's end.
    if (s_instance == this) s_instance = nullptr;
    Director* d = Director::getInstance();
    d->onEnterBackground = nullptr;
    d->onEnterForeground = nullptr;
    d->onFocusChanged = nullptr;
}

Application* Application::getInstance() {
    return s_instance;
}

bool Application::launch() {
    Director* d = Director::getInstance();
    d->onEnterBackground = [this] { applicationDidEnterBackground(); };
    d->onEnterForeground = [this] { applicationWillEnterForeground(); };
    d->onFocusChanged = [this](bool focused) { applicationFocusChanged(focused); };
    // Captures only the director, so the destructor can leave this hook set; the three above
    // capture this and are cleared there.
    d->onQuit = [d] { d->end(); };
    initGLContextAttrs();
    const bool launched = applicationDidFinishLaunching();
    // The first frame's time starts here: setting up is not played as animation.
    if (Platform* p = d->getPlatform()) lastFrame_ = p->now();
    return launched;
}

int Application::run() {
    if (!launch()) return 1;
    // Without a platform frame() would return false at once and run() would report success, so
    // this case gets exit code 1.
    if (!Director::getInstance()->getPlatform()) return 1;
    do {
        waitForFrame();
    } while (frame());
    Director::getInstance()->reset();
    return 0;
}

void Application::waitForFrame() {
    Director* d = Director::getInstance();
    Platform* p = d->getPlatform();
    if (!p) return;
    const double now = p->now();
    if (d->takeRestarted()) lastFrame_ = now;  // time in the background does not count
    const double dt = now - lastFrame_;
    const double interval = d->getAnimationInterval();
    if (!d->isAnimating()) {
        p->waitEvents(0.25);
    } else if (d->needsFrames()) {
        // Sleeps only for what is left of the interval: at 0.016 with 0.004 already gone, 0.012.
        if (dt < interval) p->waitEvents(interval - dt);
    } else {
        double wait = Scheduler::getInstance()->timeUntilNextTimer();
        // A negative answer is taken as no timer due, and the sleep is planned for one second.
        if (wait < 0.0) wait = 1.0;
        if (wait > dt) p->waitEvents(std::min(wait, 1.0) - std::min(dt, wait));
    }
}

bool Application::frame() {
    Director* d = Director::getInstance();
    Platform* p = d->getPlatform();
    if (!p || d->isEnded()) return false;
    const double now = p->now();
    if (d->takeRestarted()) lastFrame_ = now;
    // A clock that stepped back gives 0, and a 5 s stall is played as 2 s.
    const double dt = std::min(std::max(0.0, now - lastFrame_), 2.0);
    d->mainLoop(d->isAnimating() ? dt : 0.0);
    // Takes the time read before mainLoop, so the frame's own work counts towards the next dt.
    lastFrame_ = now;
    return !d->isEnded();
}

}  // namespace kovrat
