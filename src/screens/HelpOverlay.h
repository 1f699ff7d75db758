// The help, in two pages: how to play (a move, the small balls, runs and their scores, undo, the
// end), and every row of the key table with the keys drawn as key caps. The help key turns to the
// other page; any other key or a tap closes it.
#pragma once

#include "screens/ModalLayer.h"

class HelpOverlay : public ModalLayer {
public:
    enum class Page { Rules, Keys };

    static HelpOverlay* create(Page first = Page::Rules);
    // Shows a new overlay on the screen; null when it cannot be built.
    static HelpOverlay* show(kovrat::Node* screen, Page first = Page::Rules);

    Page getPage() const { return page_; }
    void showPage(Page page);
    // The key caps and the texts shown, for tests: one entry per row of the table.
    int getRowCount() const { return rows_; }

protected:
    bool onKey(const kovrat::KeyEvent& key) override;
    void onTouchOutsideButtons() override { close(); }

private:
    HelpOverlay() = default;
    bool initWithPage(Page first);
    void addRules(kovrat::Node* page);
    void addKeys(kovrat::Node* page);
    // A line of text in a page, fitted into a column of that width.
    kovrat::Label* addFitted(kovrat::Node* page, const std::string& text, float x, float y,
                             float width, float scale, const kovrat::Point2& anchor);

    kovrat::Node* rules_ = nullptr;  // child of the panel
    kovrat::Node* keys_ = nullptr;   // child of the panel
    Page page_ = Page::Rules;
    int rows_ = 0;
};
