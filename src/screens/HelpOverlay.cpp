// The help is laid out from the key table, so it always lists the keys the game really answers.
#include "screens/HelpOverlay.h"

#include <algorithm>

#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "screens/KeyBindings.h"

using namespace kovrat;

namespace {
// Builds the key help as a modal panel straight from keyBindings(). init walks the table top to
// bottom, lowering y by one row for each heading and entry, and splits each key text into caps
// with keysOf. addFitted shrinks action texts too wide for their column. Input and closing come
// from ModalLayer; onKey here replaces its key rule, so nearly any fresh press closes the help.
constexpr float kWidth = 680.0f;
constexpr float kHeight = 1000.0f;
constexpr float kRow = 43.0f;
constexpr float kKeysLeft = 34.0f;
constexpr float kActionLeft = 336.0f;
constexpr float kTextScale = 0.72f;

// The separate keys of a row's key text ("Ctrl+Z  U": two keys).
std::vector<std::string> keysOf(const std::string& text) {
    // Two spaces separate keys, so a single space stays inside a key. "Ctrl+Z  U" has its gap at
    // 6: the first pass takes "Ctrl+Z", the second starts at 8 and takes "U". The gap > start test
    // drops empty pieces.
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < text.size()) {
        size_t gap = text.find("  ", start);
        if (gap == std::string::npos) gap = text.size();
        if (gap > start) keys.push_back(text.substr(start, gap - start));
        start = gap + 2;
    }
    return keys;
}
}  // namespace

HelpOverlay* HelpOverlay::create() {
    auto* help = new HelpOverlay();
    if (!help->init()) {
        delete help;
        return nullptr;
    }
    help->autorelease();
    return help;
}

HelpOverlay* HelpOverlay::show(Node* screen) {
    HelpOverlay* help = create();
    if (!help || !screen) return nullptr;
    screen->addChild(help, kZ);
    return help;
}

Label* HelpOverlay::addFitted(const std::string& text, float x, float y, float width, float scale) {
    Label* label = addText(text, x, y, Point2(0.0f, 0.5f), scale);
    // The width is compared after scaling: a 500 unit text at 0.72 takes 360, so in a 320 column
    // its scale becomes 320 / 500 = 0.64.
    if (label && label->getContentSize().width * scale > width) {
        label->setScale(width / label->getContentSize().width);
    }
    return label;
}

bool HelpOverlay::init() {
    if (!initWithPanel(kWidth, kHeight)) return false;
    if (Sprite* title = Sprite::create("res/txt_keys.png")) {
        title->setPosition(kWidth / 2, kHeight - 70);
        panel_->addChild(title, 1);
    }
    float y = kHeight - 150;
    bool first = true;
    KeyContext context = KeyContext::PLAY;
    for (const KeyBinding& b : keyBindings()) {
        // context already starts as PLAY, so the first flag is what gives the opening row its
        // heading. Rows of one context must stand together in the table, or a heading would appear
        // twice.
        if (first || b.context != context) {
            addText(b.context == KeyContext::PLAY ? "On the board" : "On the menu and the panels",
                    kKeysLeft, y, Point2(0.0f, 0.5f), 0.8f);
            y -= kRow;
            context = b.context;
            first = false;
        }
        float x = kKeysLeft;
        for (const std::string& key : keysOf(b.keys)) {
            Scale9Sprite* cap = Scale9Sprite::create("res/keycap.png");
            Label* text = addText(key, 0, y + 2, Point2(0.5f, 0.5f), kTextScale * 0.9f);
            if (!cap || !text) continue;
            // The cap is sized from its text, which is why the label is made first and moved into
            // place afterwards. A text 14 wide gets the minimum of 40, one 60 wide gets 80.
            const float w = std::max(40.0f, text->getContentSize().width * text->getScale() + 20);
            cap->setContentSize(Extent2(w, 38));
            cap->setPosition(x + w / 2, y);
            panel_->addChild(cap, 0);
            text->setPosition(x + w / 2, y + 2);
            x += w + 8;
        }
        addFitted(b.action, kActionLeft, y, kWidth - kActionLeft - 24, kTextScale);
        ++rows_;
        y -= kRow;
    }
    addText("Any key or a tap closes this.", kWidth / 2, 40, Point2(0.5f, 0.5f), 0.6f);
    return true;
}

bool HelpOverlay::onKey(const KeyEvent& key) {
    // Repeats are taken without closing, so holding the key that opened the help does not close it
    // again.
    if (key.repeat) return true;
    // Quitting still goes through; any other key only closes the help.
    if (commandFor(KeyContext::PLAY, key) == KeyCommand::QUIT) return false;
    close();
    return true;
}
