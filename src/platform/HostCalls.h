// One function per request to the host application's class PlatformHelper, each calling one of
// its static methods through JNI. A missing class or method makes the call a no-op.
#pragma once

#include <string>

std::string serialNOJNI();
void vibrationJNI();
void callViberJNI(const char* number);
void callPhoneJNI(const char* number);
void viewURLJNI(const char* address);
void inviteFriendFBJNI(const char* title, const char* message);
void loginFBJNI();
void logoutFBJNI();
void inviteMessagerJNI();
void postPhotoFacebookJNI(const char* path);
void updateScoreJNI(int score);
void fetchScoresJNI();
void shareLinkOnWallFbJNI(const char* title, const char* link);

// The host class's path, KOVRAT_HOST_PACKAGE + "/PlatformHelper" unless tests point it at
// another class to see what happens when the class or its methods are missing. An empty text
// goes back to the built-in path.
std::string hostClassPath();
void setHostClassPathForTesting(const std::string& classPath);
