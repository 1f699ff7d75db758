// The browser's ways to share and open pages, in the page's own script (web/pre.js): what they
// do is known only when the browser's promise settles, so they tell the notice themselves through
// kovrat_notice.
#include "web/WebPlatformHelper.h"

#include <emscripten.h>

#include "engine/base/Log.h"

extern "C" EMSCRIPTEN_KEEPALIVE void kovrat_notice(const char* text) {
    klog("WebPlatformHelper: %s", text ? text : "");
    DesktopPlatformHelper::notify(text ? text : "");
}

EM_JS(int, kovrat_open_tab, (const char* address),
      { return Module.kovratOpenTab(UTF8ToString(address)) ? 1 : 0; });
EM_JS(void, kovrat_copy_text, (const char* text), { Module.kovratCopyText(UTF8ToString(text)); });
EM_JS(void, kovrat_share_picture, (const char* path, const char* title),
      { Module.kovratSharePicture(UTF8ToString(path), UTF8ToString(title)); });

void WebPlatformHelper::viewURL(std::string address) {
    const std::string target = browserAddressFor(address);
    if (target.empty()) {
        klog("WebPlatformHelper::viewURL: only web and store addresses are opened");
        return;
    }
    klog("WebPlatformHelper::viewURL opens %s", target.c_str());
    notify(kovrat_open_tab(target.c_str()) ? "Opening the page in a new tab"
                                           : "The browser did not open the page");
}

void WebPlatformHelper::shareLinkOnWallFb(std::string title, std::string link) {
    const std::string text = title + " " + link;
    klog("WebPlatformHelper::shareLinkOnWallFb: %s", text.c_str());
    kovrat_copy_text(text.c_str());
}

void WebPlatformHelper::postPhotoFacebook(std::string path) {
    klog("WebPlatformHelper::postPhotoFacebook=%s", path.c_str());
    if (path.empty()) {
        notify("The picture could not be saved");
        return;
    }
    kovrat_share_picture(path.c_str(), "Kovrat");
}
