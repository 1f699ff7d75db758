// The platform service in a browser: the store page opens in a new tab, the shared link goes to
// the clipboard, the picture of the board to the system's share sheet or the downloads; each
// says what it did in the same short notice as on the desktop.
#pragma once

#include <string>

#include "platform/DesktopPlatformHelper.h"

class WebPlatformHelper : public DesktopPlatformHelper {
public:
    void viewURL(std::string address) override;
    void shareLinkOnWallFb(std::string title, std::string link) override;
    void postPhotoFacebook(std::string path) override;
};
