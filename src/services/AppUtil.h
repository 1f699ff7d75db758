// The layout scale rules every screen uses, on the director's measures of the window, plus a few
// helpers the screens and the board share (score texts, touch hit-tests).
#pragma once

#include <string>

#include "engine/runtime/ScreenLayout.h"

namespace kovrat {
class Layer;
class Node;
struct Touch;
}  // namespace kovrat

// How setScale sizes a node; the numbers are what the screens pass.
enum ScaleType { SCALE_XY = 0, SCALE_MIN, SCALE_Y, SCALE_MID, SCALE_MAX, SCALE_DEFAULT, SCALE_X };

class AppUtil {
public:
    // The one helper; it keeps nothing of its own (the layout is the director's, the scores are
    // in the settings).
    static AppUtil* getInstance();

    // The measures of the window the screens lay themselves out by: the director's.
    static const kovrat::ScreenLayout& layout();
    // Sizes a node by one of the ScaleType rules, on the layout's factors; any other value leaves
    // the node as it is.
    static void setScale(kovrat::Node* node, int scaleType, const kovrat::ScreenLayout& layout);
    static void setScale(kovrat::Node* node, int scaleType) { setScale(node, scaleType, layout()); }
    static void setScale(kovrat::Node* node, ScaleType scaleType) {
        setScale(node, static_cast<int>(scaleType));
    }

    // The window has a tablet's proportions.
    bool getIsTable() const { return layout().tablet; }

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

private:
    AppUtil() = default;
    AppUtil(const AppUtil&) = delete;
    AppUtil& operator=(const AppUtil&) = delete;
};
