// The play screen's two bars: score, best score, clock and the preview colours above the board;
// the menu, undo and skin buttons below it. They show what they are told and send their buttons'
// clicks to the handlers they were given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Extent2.h"
#include "play/PlayLayout.h"

namespace kovrat {
class Label;
class Node;
class Ref;
class Sprite;
}  // namespace kovrat

class PlayBars {
public:
    using Click = std::function<void(kovrat::Ref*)>;

    // The top bar, where the column puts it, with one preview picture per preview ball of the
    // rules.
    void addTopBar(kovrat::Node* screen, const kovrat::Extent2& visible, const PlayLayout& layout,
                   int previews, int score, int best);
    // The bottom bar, where the column puts it under the board.
    void addBottomBar(kovrat::Node* screen, const kovrat::Extent2& visible,
                      const PlayLayout& layout, Click menu, Click undo, Click hint, Click skin);

    // One preview picture per preview ball of the rules (a new game on another board).
    void setPreviewCount(int previews);
    void showScore(int score);
    void showBest(int best);
    void showClock(int seconds);
    // The preview pictures take these colours in order; colours beyond the pictures are not shown.
    void showPreviews(const std::vector<int>& colours);

    // Hours (wrapping after a day), minutes and seconds of two digits each, as the clock shows.
    static std::string formatPlayTime(int seconds);
    // The top bar always shows the skin-3 pictures, whatever skin the board is in.
    static std::string previewPicture(int colour);

    kovrat::Sprite* topBar() const { return topBar_; }
    // The preview pictures, left to right (each one's tag holds its colour).
    const std::vector<kovrat::Sprite*>& previews() const { return previews_; }
    kovrat::Label* scoreLabel() const { return scoreLabel_; }
    kovrat::Label* bestLabel() const { return bestLabel_; }
    kovrat::Label* timeLabel() const { return timeLabel_; }
    kovrat::Node* hintButton() const { return hintButton_; }

private:
    // Widgets of the bars; owned by their parents.
    kovrat::Sprite* topBar_ = nullptr;
    std::vector<kovrat::Sprite*> previews_;
    kovrat::Label* scoreLabel_ = nullptr;
    kovrat::Label* bestLabel_ = nullptr;
    kovrat::Label* timeLabel_ = nullptr;
    kovrat::Node* hintButton_ = nullptr;
};
