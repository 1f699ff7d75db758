// The platform service: the one object through which the game asks the host application for
// sharing, store pages and the device identifier, and through which the host's answers arrive.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

class PlatformHelper {
public:
    // One friend's entry: "Name", "Id" and "Score" (decimal text).
    using ScoreEntry = std::map<std::string, std::string>;
    using ScoreList = std::vector<ScoreEntry>;

    virtual ~PlatformHelper();

    virtual std::string getSerialNO() = 0;
    virtual void vibration() = 0;
    virtual void supportByViber(std::string number) = 0;
    virtual void supportByCall(std::string number) = 0;
    virtual void loginFB() = 0;
    virtual void logoutFB() = 0;
    virtual void inviteFriends(std::string title, std::string message) = 0;
    virtual void postOnWall(std::string name, std::string caption, std::string description,
                            std::string link, std::string picture, std::string message) = 0;
    virtual void shareLinkOnWallFb(std::string title, std::string link) = 0;
    virtual void inviteMessenger() = 0;
    virtual void receiveLoginFB(std::string token, std::string second, std::string third);
    virtual void viewURL(std::string address) = 0;
    virtual void callbackPlatform(int code, std::string text);
    virtual void fetchScores() = 0;
    virtual void updateScore(int score) = 0;
    virtual void postPhotoFacebook(std::string path) = 0;

    // What the rate button opens: the store's page of the application (viewURL of
    // "market://details?id=<appId>"); a platform without a store overrides it.
    virtual void openRatePage(const std::string& appId);
    // The game shared as a link: the host posts the title and the store link; a platform that
    // shares text itself overrides it with the game's own words and the best score.
    virtual void shareGame(const std::string& title, const std::string& link, int best);
    // How long after the picture of the board is made it is posted: a second, for the host's
    // share sheet; where the picture is the share itself, at once.
    virtual double photoPostDelay() const { return 1.0; }

    // The single instance, made on first use from whichever thread asks first: the phone
    // implementation when a Java VM is known, the desktop stand-in otherwise.
    static PlatformHelper* getInstance();

    // The host's friends' score list as JSON text; a usable list replaces the stored one.
    void onListScoreFBAndroid(std::string json);
    void onListScoreFB(ScoreList list);
    void onFacebookError();

    // A copy, because the host may deliver a new list on its own thread at any moment.
    ScoreList getListScoreFB() const;

    // How many platform objects were ever constructed in this process (for diagnostics and for
    // checking that racing first calls still make one instance).
    static int instancesCreated();

    static PlatformHelper* s_platformhelper;

protected:
    PlatformHelper();

    ScoreList listScoreFB;

private:
    PlatformHelper(const PlatformHelper&) = delete;
    PlatformHelper& operator=(const PlatformHelper&) = delete;

    mutable std::mutex listMutex_;
};
