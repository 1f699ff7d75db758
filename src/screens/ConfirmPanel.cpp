// The question panel: two lines of text, the yes button, the back button.
#include "screens/ConfirmPanel.h"

#include "engine/ui/Button.h"
#include "screens/FocusRing.h"
#include "services/SoundManager.h"

using namespace kovrat;

namespace {
constexpr float kWidth = 680.0f;
constexpr float kHeight = 440.0f;
}  // namespace

ConfirmPanel* ConfirmPanel::create(const std::string& question, const std::string& yesPicture,
                                   std::function<void()> onYes) {
    // Until autorelease the panel belongs to this function, so a failed set-up deletes it directly
    // and the caller gets null.
    auto* panel = new ConfirmPanel();
    if (!panel->initWith(question, yesPicture, std::move(onYes))) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool ConfirmPanel::initWith(const std::string& question, const std::string& yesPicture,
                            std::function<void()> onYes) {
    if (!initWithPanel(kWidth, kHeight)) return false;
    addText(question, kWidth / 2, 350, Point2(0.5f, 0.5f));
    Button* yes = Button::create(yesPicture);
    Button* no = Button::create("res/btn_back.png");
    if (!yes || !no) return false;
    yes->setPosition(kWidth / 2, 230);
    no->setPosition(kWidth / 2, 100);
    yes->addClickEventListener([this, onYes](Ref*) {
        // The answer's own handler plays its click.
        std::function<void()> answer = onYes;
        // Closing may destroy the panel, and with it this handler and its captured onYes. The
        // local copy made above survives that, so nothing after this line may touch a member or a
        // capture.
        close();
        if (answer) answer();
    });
    no->addClickEventListener([this](Ref*) {
        SoundManager::gI()->playSound("sound/click.wav");
        close();
    });
    panel_->addChild(yes, 1);
    panel_->addChild(no, 1);
    // The list order is the walking order, and yes gets the focus first. Both buttons already hang
    // under the panel, since the ring stays hidden for a button without a parent.
    focus_->setWidgets({yes, no});
    return true;
}
