// The platform service on a desktop, where no host application stands behind the game: the
// store page opens in the browser, shared links go to the clipboard, and the device identifier
// is made once per installation.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/PlatformHelper.h"

class DesktopPlatformHelper : public PlatformHelper {
public:
    DesktopPlatformHelper() = default;
    ~DesktopPlatformHelper() override;

    // 32 lower-case hex digits, read from "device-id" in the writable directory or made and
    // stored there on first use. Without a writable directory it lasts until the program ends.
    // A new id is in the file when this returns; the writer thread syncs it.
    std::string getSerialNO() override;
    // Waits until a new device id is on disk (the program calls it before it ends).
    static void finishWrites();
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
    // Opens the address in the browser through xdg-open, or with KOVRAT_NO_BROWSER set only
    // logs what it would open.
    void viewURL(std::string address) override;
    void fetchScores() override;
    void updateScore(int score) override;
    void postPhotoFacebook(std::string path) override;
    // No store here: the game's own page (KOVRAT_HOMEPAGE), the one setting for it.
    void openRatePage(const std::string& appId) override;
    // The game's own words with the best score and its page, copied to the clipboard.
    void shareGame(const std::string& title, const std::string& link, int best) override;
    double photoPostDelay() const override { return 0.0; }
    // The text a share copies.
    static std::string shareText(int best);

    // Where the player is told, in a short line on screen, what a share or the store page did:
    // "Link copied to the clipboard", "Picture saved to ...", "No browser could be started".
    // Called on any thread (a browser's failure is learnt on a thread of its own); without a
    // sink nothing is told beyond the log.
    using NoticeSink = std::function<void(const std::string& text)>;
    static void setNoticeSink(NoticeSink sink);
    static void notify(const std::string& text);

    // What viewURL hands to the browser: an http(s) address as it is, the store's
    // "market://details?id=<app id>" as the store's web page for that id, and the empty text for
    // anything else (other schemes, blanks or control characters).
    static std::string browserAddressFor(const std::string& address);

private:
    static void copyToClipboard(const std::string& text);

    std::mutex idMutex_;
    std::string deviceId_;
};
