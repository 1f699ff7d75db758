// The question panel: two lines of text, the yes button, the back button.
#include "screens/ConfirmPanel.h"

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "screens/FocusRing.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
// Asks a yes-or-no question on a small panel. create() hands everything to initWith(), which
// builds on the base panel's frame, text and focus ring. Both buttons close the panel, but only
// yes runs the caller's handler.
constexpr float kWidth = 680.0f;
constexpr float kHeight = 440.0f;
constexpr float kDetailScale = 0.62f;
}  // namespace

ConfirmPanel* ConfirmPanel::create(const std::string& question, const std::string& yesPicture,
                                   std::function<void()> onYes, const std::string& detail) {
    auto* panel = new ConfirmPanel();
    if (!panel->initWith(question, yesPicture, std::move(onYes), detail)) {
        // Not yet autoreleased at this point, so a failed panel has to be deleted by hand.
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool ConfirmPanel::initWith(const std::string& question, const std::string& yesPicture,
                            std::function<void()> onYes, const std::string& detail) {
    if (!initWithPanel(kWidth, kHeight)) return false;
    addText(question, kWidth / 2, detail.empty() ? 350 : 365, Point2(0.5f, 0.5f));
    if (!detail.empty()) {
        if (Label* line = addText(detail, kWidth / 2, 315, Point2(0.5f, 0.5f), kDetailScale)) {
            // Narrowed to the panel when it is long.
            const float width = line->getContentSize().width * kDetailScale;
            const float room = kWidth - 60;
            // A detail 1200 wide measures 744 at 0.62; with 620 of room the scale becomes 0.62 *
            // 620 / 744, about 0.517, and the line fits exactly.
            if (width > room) line->setScale(kDetailScale * room / width);
        }
    }
    Button* yes = Button::create(yesPicture);
    Button* no = Button::create("res/btn_back.png");
    if (!yes || !no) return false;
    yes->setPosition(kWidth / 2, 230);
    no->setPosition(kWidth / 2, 100);
    yes->addClickEventListener([this, onYes](Ref*) {
        // The answer's own handler plays its click.
        std::function<void()> answer = onYes;
        // Closing can destroy the panel, its button and this handler with its captures, so the
        // answer is copied to a local first and nothing captured is used afterwards.
        close();
        if (answer) answer();
    });
    no->addClickEventListener([this](Ref*) {
        SoundManager::gI()->playSound("sound/click.wav");
        close();
    });
    panel_->addChild(yes, 1);
    panel_->addChild(no, 1);
    focus_->setWidgets({yes, no});
    // The focus starts on no, so a hasty confirming key does not answer yes.
    focus_->focus(no);
    focus_->setShortcut(yes, 'y', "Yes");
    no->setToolTip("No: leave things as they are (Esc)");
    return true;
}
