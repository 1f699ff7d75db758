// Screen metrics and the layout scale factors every screen uses, plus a few helpers the screens
// and the board share (score texts, touch hit-tests, the screen shown now).
#pragma once

#include <string>

namespace kovrat {
class Layer;
class Node;
struct Touch;
}  // namespace kovrat

// How setScale sizes a node; the numbers are what the screens pass.
enum ScaleType { SCALE_XY = 0, SCALE_MIN, SCALE_Y, SCALE_MID, SCALE_MAX, SCALE_DEFAULT, SCALE_X };

class AppUtil {
public:
    // Measures the window on first use; the measurements are kept for the life of the process.
    static AppUtil* getInstance();
    // Drops the instance and puts the metrics back to their values before the first measurement,
    // so the next getInstance measures again. Only tests need this; the game never calls it.
    static void destroyInstance();

    // Sizes a node by one of the ScaleType rules; any other value leaves the node as it is.
    static void setScale(kovrat::Node* node, int scaleType);
    static void setScale(kovrat::Node* node, ScaleType scaleType) {
        setScale(node, static_cast<int>(scaleType));
    }

    bool getIsTable() const { return isTable_; }
    void setIsTable(bool isTable) { isTable_ = isTable; }

    // Scores in the settings, scrambled and bound to this device; every write is flushed at once.
    // The stored score, or the default when none is stored under the key.
    int getHighScore(const std::string& key, int defaultValue);
    // Stores the score only when it beats the one stored under the key.
    void saveHighScore(int score, const std::string& key);
    void saveScore(int score, const std::string& key);
    // The stored form of a score, for a caller that writes it with other values in one flush.
    std::string scoreText(int score);

    // The value in decimal with leading zeros up to the width; longer values are written whole.
    static std::string getFormat00(int width, int value);
    // Whether the touch lies strictly inside the node's content rectangle (edges are outside).
    static bool isPointer(kovrat::Node* node, kovrat::Touch* touch);

    static float widthScreen;
    static float heightScreen;
    static int widthStandardResource;
    static int heightStandardResource;
    static float scaleX;
    static float scaleY;
    static float scaleMin;
    static float scaleMax;
    static float scaleMid;
    static float scale;
    static float deltaScaleX;
    static float deltaScaleY;

private:
    AppUtil();
    AppUtil(const AppUtil&) = delete;
    AppUtil& operator=(const AppUtil&) = delete;

    static AppUtil* instance_;
    bool isTable_ = false;
};
