// The scores screen: the ten best games, the statistics, a chart of the last fifty scores with
// the running best, a histogram of the runs removed, and the game of the day. Pushed over the
// menu; back (or the back key) returns to it.
#pragma once

#include "screens/AbstractScreen.h"

namespace kovrat {
class EventListenerBack;
class Ref;
class Scene;
}  // namespace kovrat

class ScoresScreen : public AbstractScreen {
public:
    static ScoresScreen* create();
    static kovrat::Scene* createScene();
    ~ScoresScreen() override;

    bool init() override;
    // Shows the history as it is now: a game played from here is in it on the way back.
    void onEnter() override;

    // Opens a new game dealt from the seed of today's date.
    void clickDaily(kovrat::Ref* sender);
    void clickBack(kovrat::Ref* sender);

    // Everything the screen shows of the history; rebuilt on each entry. Owned by the screen.
    kovrat::Node* getContent() const { return content; }

    // Names of the parts of the content, for whoever looks into it.
    static constexpr const char* kRow = "row";          // one table row (a node of labels)
    static constexpr const char* kMarked = "marked";    // the band behind the latest game's row
    static constexpr const char* kHinted = "hinted";    // in a row: the sign of a hint shown
    static constexpr const char* kScores = "scores";    // the chart of the last scores
    static constexpr const char* kRuns = "runs";        // the histogram of run lengths
    static constexpr const char* kStat = "stat";        // one statistic's value label

protected:
    ScoresScreen() = default;

private:
    void build();

    kovrat::Node* content = nullptr;
    kovrat::EventListenerBack* backListener = nullptr;  // retained
};
