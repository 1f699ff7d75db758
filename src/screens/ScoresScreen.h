// The scores screen: the ten best games, the statistics, a chart of the last fifty scores with
// the running best, a histogram of the runs removed, and the game of the day, of one board at a
// time (the one new games are dealt on, first; the board button or B shows the next, the classic
// board first among them). Pushed over the menu; back (or the back key) returns to it.
#pragma once

#include <string>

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

    // Opens a new game on the board shown, dealt from the seed of today's date.
    void clickDaily(kovrat::Ref* sender);
    void clickBack(kovrat::Ref* sender);
    // Shows the next board's table and statistics.
    void clickBoard(kovrat::Ref* sender);
    // The id of the board shown.
    const std::string& getBoard() const { return board_; }

    // Everything the screen shows of the history; rebuilt on each entry. Owned by the screen.
    kovrat::Node* getContent() const { return content; }

    // Names of the parts of the content, for whoever looks into it.
    static constexpr const char* kRow = "row";          // one table row (a node of labels)
    static constexpr const char* kMarked = "marked";    // the band behind the latest game's row
    static constexpr const char* kHinted = "hinted";    // in a row: the sign of a hint shown
    static constexpr const char* kScores = "scores";    // the chart of the last scores
    static constexpr const char* kRuns = "runs";        // the histogram of run lengths
    static constexpr const char* kStat = "stat";        // one statistic's value label
    static constexpr const char* kBoardName = "board";  // the caption naming the board shown

protected:
    ScoresScreen() = default;

private:
    void build();

    kovrat::Node* content = nullptr;
    std::string board_;
    kovrat::EventListenerBack* backListener = nullptr;  // retained
};
