// The options panel: captions on the left, value buttons on the right, back at the bottom.
#include "screens/OptionsPanel.h"

#include <cctype>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/model/Rules.h"
#include "screens/FocusRing.h"
#include "services/GameOptions.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
constexpr float kWidth = 680.0f;
constexpr float kHeight = 800.0f;
// Indexed by the Row value in init, so the order here must follow that enum, with one caption for
// each row.
const char* const kCaptions[] = {"Route preview", "Reachable cells", "Move speed",
                                 "Reduced motion", "Pause when away", "New games on"};
// The rows' spacing, from the first row down to above the back button; the buttons are made a
// little smaller so that six rows fit.
constexpr float kFirstRowY = 600.0f;
// The six rows fall at 600, 520, 440, 360, 280 and 200, which leaves room above the back button at
// 110. A further row would land at 120, on top of it.
constexpr float kRowStep = 80.0f;
constexpr float kRowButtonScale = 0.92f;
const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}
}  // namespace

OptionsPanel* OptionsPanel::create() {
    auto* panel = new OptionsPanel();
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

// Gives null, with nothing shown, when the panel cannot be built or there is no screen to hang it
// on. The returned panel belongs to the screen, and close takes it off again.
OptionsPanel* OptionsPanel::show(Node* screen) {
    OptionsPanel* panel = create();
    if (!panel || !screen) return nullptr;
    screen->addChild(panel, kZ);
    return panel;
}

// The base builds the backdrop, the panel and the focus ring first; everything below is added to
// those. A missing button or value label fails the whole panel, while a missing title is only left
// out.
bool OptionsPanel::init() {
    if (!initWithPanel(kWidth, kHeight)) return false;
    if (Sprite* title = Sprite::create("res/txt_options.png")) {
        title->setPosition(kWidth / 2, 700);
        panel_->addChild(title, 1);
    }
    std::vector<Widget*> order;
    for (int r = 0; r < ROW_COUNT; ++r) {
        const float y = kFirstRowY - kRowStep * static_cast<float>(r);
        addText(kCaptions[r], 50, y, Point2(0.0f, 0.5f));
        Button* b = Button::create("res/btn_option.png");
        if (!b) return false;
        b->setPosition(510, y);
        b->setScale(kRowButtonScale);
        // A copy made in each round, so each button's listener keeps its own row after the loop
        // has moved on.
        const Row row = static_cast<Row>(r);
        b->addClickEventListener([this, row](Ref*) { clickRow(row); });
        panel_->addChild(b, 1);
        Label* value = Label::createWithBMFont(kTextFont, "", TextHAlignment::LEFT, 0, Point2());
        if (!value) return false;
        // The label is a child of the button, so its place is in the button's own units and it
        // shrinks with the button's 0.92.
        value->setPosition(b->getContentSize().width / 2, b->getContentSize().height / 2 + 3);
        b->addChild(value, 1);
        rows_[r] = b;
        // The digits follow the rows: row 0 answers to 1 and row 5 to 6. This holds for up to nine
        // rows.
        focus_->setShortcut(b, static_cast<char>('1' + r), kCaptions[r]);
        values_[r] = value;
        // Comes after values_[r] is set, because refresh passes over a row whose label is still
        // null.
        refresh(row);
        order.push_back(b);
    }
    back_ = Button::create("res/btn_back.png");
    if (!back_) return false;
    back_->setPosition(kWidth / 2, 110);
    back_->addClickEventListener([this](Ref*) {
        SoundManager::gI()->playSound("sound/click.wav");
        close();
    });
    back_->setToolTip("Back (Esc)");
    panel_->addChild(back_, 1);
    // Back is pushed after the loop, so it comes last in the ring's list, as it does on the panel.
    order.push_back(back_);
    focus_->setWidgets(order);
    return true;
}

// Reads the setting afresh from GameOptions each time. The panel keeps no copy, so the text cannot
// drift from what is stored.
std::string OptionsPanel::valueText(Row row) const {
    switch (row) {
        case ROUTE_PREVIEW:
            return onOff(GameOptions::getRoutePreview());
        case REACHABLE_CELLS:
            return onOff(GameOptions::getReachableCells());
        case MOVE_SPEED:
            switch (GameOptions::getMoveSpeed()) {
                case MoveSpeed::FAST:
                    return "FAST";
                case MoveSpeed::INSTANT:
                    return "INSTANT";
                // Normal speed leaves the inner switch for the return below it, which also serves
                // a value that matches no case.
                case MoveSpeed::NORMAL:
                    break;
            }
            return "NORMAL";
        case REDUCED_MOTION:
            return onOff(GameOptions::getReducedMotion());
        case PAUSE_WHEN_AWAY:
            return onOff(GameOptions::getPauseWhenAway());
        case BOARD: {
            // The stored board goes through presetOrClassic before its id is read. The id is
            // copied, so the upper-casing below changes only the text shown.
            std::string id = Rules::presetOrClassic(GameOptions::getBoard()).id;
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char can hold.
            for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return id;
        }
        case ROW_COUNT:
            break;
    }
    return "";
}

void OptionsPanel::refresh(Row row) {
    if (values_[row]) values_[row]->setString(valueText(row));
}

// Each click changes the setting at once, with no separate step to confirm: the switches flip, the
// speed and the board move on to the next choice. The label is then refreshed from GameOptions,
// not from what was meant to be set.
void OptionsPanel::clickRow(Row row) {
    SoundManager::gI()->playSound("sound/click.wav");
    switch (row) {
        case ROUTE_PREVIEW:
            GameOptions::setRoutePreview(!GameOptions::getRoutePreview());
            break;
        case REACHABLE_CELLS:
            GameOptions::setReachableCells(!GameOptions::getReachableCells());
            break;
        case MOVE_SPEED:
            GameOptions::setMoveSpeed(GameOptions::nextSpeed(GameOptions::getMoveSpeed()));
            break;
        case REDUCED_MOTION:
            GameOptions::setReducedMotion(!GameOptions::getReducedMotion());
            break;
        case PAUSE_WHEN_AWAY:
            GameOptions::setPauseWhenAway(!GameOptions::getPauseWhenAway());
            break;
        case BOARD:
            // The game in progress stays on its board.
            GameOptions::setBoard(
                Rules::nextPreset(Rules::presetOrClassic(GameOptions::getBoard()).id).id);
            break;
        case ROW_COUNT:
            // The count is not a row and has no label, so this leaves before refresh would index
            // with it.
            return;
    }
    refresh(row);
}
