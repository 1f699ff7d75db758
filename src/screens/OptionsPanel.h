// The options: route preview, reachable cells, move speed, reduced motion, the pause when the
// window is left and the board of a new game, each a button that steps through its values and
// stores the choice at once. Opened from the menu's options button
// and with O from the pause panel; back (or Escape) closes it.
#pragma once

#include <string>

#include "screens/ModalLayer.h"

namespace kovrat {
class Button;
class Label;
}  // namespace kovrat

class OptionsPanel : public ModalLayer {
public:
    static OptionsPanel* create();
    // Shows a new panel on the screen; null when it cannot be built.
    static OptionsPanel* show(kovrat::Node* screen);

    // The rows, top to bottom.
    enum Row {
        ROUTE_PREVIEW,
        REACHABLE_CELLS,
        MOVE_SPEED,
        REDUCED_MOTION,
        PAUSE_WHEN_AWAY,
        BOARD,
        ROW_COUNT
    };
    // The value a row's button shows now ("ON", "OFF", "NORMAL", "FAST", "INSTANT", a board's
    // id: "CLASSIC", ...).
    std::string valueText(Row row) const;
    kovrat::Button* getRowButton(Row row) const { return rows_[row]; }
    kovrat::Button* getBackButton() const { return back_; }
    // A row's button was pressed: the next value.
    void clickRow(Row row);

private:
    OptionsPanel() = default;
    bool init() override;
    void refresh(Row row);

    kovrat::Button* rows_[ROW_COUNT] = {};
    kovrat::Label* values_[ROW_COUNT] = {};
    kovrat::Button* back_ = nullptr;
};
