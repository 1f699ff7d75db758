// The help: the rules in a few lines with the score table, and the keys laid out from the key
// table, so that it always lists the keys the game really answers.
#include "screens/HelpOverlay.h"

#include <algorithm>

#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "screens/KeyBindings.h"

using namespace kovrat;

namespace {
constexpr float kWidth = 680.0f;
constexpr float kHeight = 1000.0f;
constexpr float kRow = 43.0f;
constexpr float kKeysLeft = 34.0f;
constexpr float kActionLeft = 336.0f;
constexpr float kTextScale = 0.72f;
// The closing line at the foot of a page.
constexpr float kFooterY = 40.0f;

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

HelpOverlay* HelpOverlay::create(Page first) {
    auto* help = new HelpOverlay();
    if (!help->initWithPage(first)) {
        delete help;
        return nullptr;
    }
    help->autorelease();
    return help;
}

HelpOverlay* HelpOverlay::show(Node* screen, Page first) {
    HelpOverlay* help = create(first);
    if (!help || !screen) return nullptr;
    screen->addChild(help, kZ);
    return help;
}

Label* HelpOverlay::addFitted(Node* page, const std::string& text, float x, float y, float width,
                              float scale, const Point2& anchor) {
    Label* label = addText(text, x, y, anchor, scale);
    if (!label) return nullptr;
    // Moved from the panel to the page it belongs to.
    label->retain();
    label->removeFromParent();
    page->addChild(label, 1);
    label->release();
    if (label->getContentSize().width * scale > width) {
        label->setScale(width / label->getContentSize().width);
    }
    return label;
}

bool HelpOverlay::initWithPage(Page first) {
    if (!initWithPanel(kWidth, kHeight)) return false;
    rules_ = Node::create();
    keys_ = Node::create();
    if (!rules_ || !keys_) return false;
    panel_->addChild(rules_, 1);
    panel_->addChild(keys_, 1);
    addRules(rules_);
    addKeys(keys_);
    showPage(first);
    return true;
}

void HelpOverlay::showPage(Page page) {
    page_ = page;
    rules_->setVisible(page == Page::Rules);
    keys_->setVisible(page == Page::Keys);
}

void HelpOverlay::addRules(Node* page) {
    if (Sprite* title = Sprite::create("res/txt_rules.png")) {
        title->setPosition(kWidth / 2, kHeight - 70);
        page->addChild(title, 1);
    }
    // What the player needs to know, in the order a first game meets it.
    struct Line {
        const char* text;
        float gapBefore;  // extra space above the line, for a new paragraph
    };
    static const Line kLines[] = {
        {"A move: pick a ball, then a free cell.", 0},
        {"The ball walks there by a shortest free way,", 0},
        {"up, down, left or right; with none it stays.", 0},
        {"Five or more balls of one colour in a line:", 22},
        {"a row, a column or either diagonal.", 0},
        {"They are removed and score j x (j - 4) for j balls:", 0},
        {"The small balls are the three that grow next.", 22},
        {"A move that removes nothing lets them grow", 0},
        {"and announces three more; one that removes", 0},
        {"a line brings none.", 0},
        {"Undo takes back the last move, once.", 22},
        {"The game is over when the board is full.", 22},
    };
    const float left = kKeysLeft, width = kWidth - 2 * kKeysLeft;
    float y = kHeight - 160;
    for (const Line& line : kLines) {
        y -= line.gapBefore;
        addFitted(page, line.text, left, y, width, kTextScale, Point2(0.0f, 0.5f));
        y -= kRow;
        if (std::string(line.text).rfind("They are removed", 0) == 0) {
            // The score table, as key caps: balls removed, and what they score.
            float x = left;
            for (int j = 5; j <= 9; ++j) {
                const std::string cell = std::to_string(j) + ": " + std::to_string(j * (j - 4));
                Label* text =
                    addFitted(page, cell, 0, y + 2, width, kTextScale * 0.9f, Point2(0.5f, 0.5f));
                Scale9Sprite* cap = Scale9Sprite::create("res/keycap.png");
                if (!cap || !text) continue;
                const float w = text->getContentSize().width * text->getScale() + 24;
                cap->setContentSize(Extent2(w, 38));
                cap->setPosition(x + w / 2, y);
                page->addChild(cap, 0);
                text->setPosition(x + w / 2, y + 2);
                x += w + 10;
            }
            y -= kRow;
        }
    }
    addFitted(page, "F1: the keys. Any other key or a tap closes this.", kWidth / 2, kFooterY,
              kWidth - 40, 0.6f, Point2(0.5f, 0.5f));
}

void HelpOverlay::addKeys(Node* page) {
    if (Sprite* title = Sprite::create("res/txt_keys.png")) {
        title->setPosition(kWidth / 2, kHeight - 70);
        page->addChild(title, 1);
    }
    // The rows and their headings share the room between the title and the closing line: at
    // most kRow apart, closer when the table has more rows than that leaves room for.
    const std::vector<KeyBinding>& table = keyBindings();
    int lines = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        lines += (i == 0 || table[i].context != table[i - 1].context) ? 2 : 1;
    }
    const float firstY = kHeight - 150, lastY = kFooterY + kRow;
    const float row = lines > 1 ? std::min(kRow, (firstY - lastY) / (lines - 1)) : kRow;
    const float capHeight = std::min(38.0f, row - 4);
    float y = firstY;
    for (size_t i = 0; i < table.size(); ++i) {
        const KeyBinding& b = table[i];
        if (i == 0 || b.context != table[i - 1].context) {
            std::string heading = keyContextName(b.context);
            heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
            addFitted(page, heading, kKeysLeft, y, kWidth, 0.8f, Point2(0.0f, 0.5f));
            y -= row;
        }
        float x = kKeysLeft;
        for (const std::string& key : keysOf(b.keys)) {
            Scale9Sprite* cap = Scale9Sprite::create("res/keycap.png");
            Label* text =
                addFitted(page, key, 0, y + 2, kWidth, kTextScale * 0.9f, Point2(0.5f, 0.5f));
            if (!cap || !text) continue;
            const float w = std::max(40.0f, text->getContentSize().width * text->getScale() + 20);
            cap->setContentSize(Extent2(w, capHeight));
            cap->setPosition(x + w / 2, y);
            page->addChild(cap, 0);
            text->setPosition(x + w / 2, y + 2);
            x += w + 8;
        }
        addFitted(page, b.action, kActionLeft, y, kWidth - kActionLeft - 24, kTextScale,
                  Point2(0.0f, 0.5f));
        ++rows_;
        y -= row;
    }
    addFitted(page, "F1: how to play. Any other key or a tap closes this.", kWidth / 2, kFooterY,
              kWidth - 40, 0.6f, Point2(0.5f, 0.5f));
}

bool HelpOverlay::onKey(const KeyEvent& key) {
    if (key.repeat) return true;
    // Quitting still goes through; the help key turns the page; any other key closes the help.
    const KeyCommand command = commandFor(KeyContext::PLAY, key);
    if (command == KeyCommand::QUIT) return false;
    if (command == KeyCommand::HELP) {
        showPage(page_ == Page::Rules ? Page::Keys : Page::Rules);
        return true;
    }
    close();
    return true;
}
