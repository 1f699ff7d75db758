// Launch and the desktop frame loop.
#include "engine/runtime/Application.h"

#include <algorithm>

#include "engine/backend/Platform.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

namespace kovrat {

Application* Application::s_instance = nullptr;

Application::Application() { s_instance = this; }

Application::~Application() {
    if (s_instance == this) s_instance = nullptr;
    Director* d = Director::getInstance();
    d->onEnterBackground = nullptr;
    d->onEnterForeground = nullptr;
    d->onFocusChanged = nullptr;
}

Application* Application::getInstance() { return s_instance; }

bool Application::launch() {
    Director* d = Director::getInstance();
    d->onEnterBackground = [this] { applicationDidEnterBackground(); };
    d->onEnterForeground = [this] { applicationWillEnterForeground(); };
    d->onFocusChanged = [this](bool focused) { applicationFocusChanged(focused); };
    d->onQuit = [d] { d->end(); };
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

int Application::run() {
    if (!launch()) return 1;
    Director* d = Director::getInstance();
    Platform* p = d->getPlatform();
    if (!p) return 1;
    double last = p->now();
    while (!d->isEnded()) {
        double now = p->now();
        if (d->takeRestarted()) last = now;  // time in the background does not count
        double dt = now - last;
        double interval = d->getAnimationInterval();
        if (!d->isAnimating()) {
            p->waitEvents(0.25);
        } else if (d->needsFrames()) {
            if (dt < interval) p->waitEvents(interval - dt);
        } else {
            double wait = Scheduler::getInstance()->timeUntilNextTimer();
            if (wait < 0.0) wait = 1.0;
            if (wait > dt) p->waitEvents(std::min(wait, 1.0) - std::min(dt, wait));
        }
        now = p->now();
        if (d->takeRestarted()) last = now;
        dt = std::min(std::max(0.0, now - last), 2.0);
        d->mainLoop(d->isAnimating() ? dt : 0.0);
        last = now;
    }
    Director::getInstance()->reset();
    return 0;
}

}  // namespace kovrat
