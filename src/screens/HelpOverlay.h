// The short help: every row of the key table, the keys drawn as key caps. Any key or a tap
// closes it.
#pragma once

#include "screens/ModalLayer.h"

class HelpOverlay : public ModalLayer {
public:
    static HelpOverlay* create();
    // Shows a new overlay on the screen; null when it cannot be built.
    static HelpOverlay* show(kovrat::Node* screen);

    // The key caps and the texts shown, for tests: one entry per row of the table.
    int getRowCount() const { return rows_; }

protected:
    bool onKey(const kovrat::KeyEvent& key) override;
    void onTouchOutsideButtons() override { close(); }

private:
    HelpOverlay() = default;
    bool init() override;
    // Text of the table's row, fitted into a column of that width.
    kovrat::Label* addFitted(const std::string& text, float x, float y, float width, float scale);

    int rows_ = 0;
};
