// The key table. Cursor keys also come as H, J, K and L; W, A, S and D are not used because S is
// the skin key.
#include "screens/KeyBindings.h"

#include <algorithm>

using namespace kovrat;

namespace {
// Modifiers are compared for equality, so kNone stands for a key pressed with no modifier, not for
// one with any modifier.
constexpr int kNone = KEYMOD_NONE;
constexpr int kShift = KEYMOD_SHIFT;
constexpr int kCtrl = KEYMOD_CTRL;
}  // namespace

// The table is built on the first call and the same one is returned from then on. Rows of one
// context must stand together, because keyBindingsText and the help start a new heading wherever
// the context changes. The key text and the chords are separate fields that nothing compares, so a
// changed key has to be changed in both. Two spaces in the key text part one key cap from the next
// in the help.
const std::vector<KeyBinding>& keyBindings() {
    static const std::vector<KeyBinding> table = {
        {KeyContext::PLAY,
         KeyCommand::CURSOR_UP,
         "Up  K",
         "move the cursor up",
         {{Key::Up, kNone}, {keyOf('k'), kNone}},
         true},
        {KeyContext::PLAY,
         KeyCommand::CURSOR_DOWN,
         "Down  J",
         "move the cursor down",
         {{Key::Down, kNone}, {keyOf('j'), kNone}},
         true},
        {KeyContext::PLAY,
         KeyCommand::CURSOR_LEFT,
         "Left  H",
         "move the cursor left",
         {{Key::Left, kNone}, {keyOf('h'), kNone}},
         true},
        {KeyContext::PLAY,
         KeyCommand::CURSOR_RIGHT,
         "Right  L",
         "move the cursor right",
         {{Key::Right, kNone}, {keyOf('l'), kNone}},
         true},
        {KeyContext::PLAY,
         KeyCommand::ACTIVATE,
         "Space  Return",
         "select a ball / send it here",
         {{Key::Space, kNone}, {Key::Return, kNone}},
         false},
        {KeyContext::PLAY,
         KeyCommand::DESELECT,
         "Esc",
         "put the ball down / pause",
         {{Key::Escape, kNone}},
         false},
        {KeyContext::PLAY,
         KeyCommand::UNDO,
         "Ctrl+Z  U",
         "undo the last move",
         {{keyOf('z'), kCtrl}, {keyOf('u'), kNone}},
         false},
        {KeyContext::PLAY, KeyCommand::SKIN, "S", "next ball skin", {{keyOf('s'), kNone}}, false},
        {KeyContext::PLAY, KeyCommand::SOUND, "M", "sound on / off", {{keyOf('m'), kNone}}, false},
        {KeyContext::PLAY,
         KeyCommand::NEW_GAME,
         "N",
         "new game (asks first)",
         {{keyOf('n'), kNone}},
         false},
        {KeyContext::PLAY,
         KeyCommand::HINT,
         "I",
         "hint: show a good move",
         {{keyOf('i'), kNone}},
         false},
        {KeyContext::PLAY,
         KeyCommand::OPTIONS,
         "O",
         "options (while paused)",
         {{keyOf('o'), kNone}},
         false},
        {KeyContext::PLAY,
         KeyCommand::HELP,
         "F1  ?",
         "show the keys",
         {{Key::F1, kNone}, {Key::Question, kNone}, {Key::Question, kShift}, {Key::Slash, kShift}},
         false},
        {KeyContext::PLAY,
         KeyCommand::QUIT,
         "Ctrl+Q",
         "quit (the game stays stored)",
         {{keyOf('q'), kCtrl}},
         false},
        {KeyContext::BUTTONS,
         KeyCommand::FOCUS_PREVIOUS,
         "Up  Left  Shift+Tab",
         "previous button",
         {{Key::Up, kNone}, {Key::Left, kNone}, {Key::Tab, kShift}},
         true},
        {KeyContext::BUTTONS,
         KeyCommand::FOCUS_NEXT,
         "Down  Right  Tab",
         "next button",
         {{Key::Down, kNone}, {Key::Right, kNone}, {Key::Tab, kNone}},
         true},
        {KeyContext::BUTTONS,
         KeyCommand::PRESS,
         "Return  Space",
         "press the button",
         {{Key::Return, kNone}, {Key::Space, kNone}},
         false},
        // Each button's own letter is named in its tooltip (N new game, B back, ...); the focus
        // ring of its screen or panel takes it.
        {KeyContext::BUTTONS,
         KeyCommand::NONE,
         "A-Z  1-6",
         "the key in a button's tooltip",
         {},
         false},
        {KeyContext::SCORES,
         KeyCommand::NEXT_BOARD,
         "B",
         "another board's scores",
         {{keyOf('b'), kNone}},
         false},
        {KeyContext::SCORES,
         KeyCommand::DAILY,
         "D",
         "play the game of the day",
         {{keyOf('d'), kNone}},
         false},
    };
    return table;
}

// The first matching row of the context wins. The same key can mean different things by context:
// Up is CURSOR_UP in PLAY and FOCUS_PREVIOUS in BUTTONS. A row without chords, such as the one for
// the tooltip letters, is there to be read and never matches.
KeyCommand commandFor(KeyContext context, const KeyEvent& key) {
    for (const KeyBinding& b : keyBindings()) {
        // A held key only reaches rows marked as repeating: holding Up keeps moving the cursor,
        // while holding Ctrl+Z undoes once and its repeats give NONE.
        if (b.context != context || (key.repeat && !b.repeats)) continue;
        bool match = std::any_of(b.chords.begin(), b.chords.end(), [&](const KeyChord& c) {
            // The modifiers must match exactly, which is what keeps Tab and Shift+Tab apart. A key
            // that may arrive with or without Shift needs a chord for each, as the question mark
            // has.
            return c.key == key.key && c.mods == key.mods;
        });
        if (match) return b.command;
    }
    return KeyCommand::NONE;
}

// The names must begin with a small letter from a to z: the help turns the first character into a
// capital by arithmetic, and keyBindingsText puts the name after "Keys ".
const char* keyContextName(KeyContext context) {
    switch (context) {
        case KeyContext::PLAY:
            return "on the board";
        case KeyContext::BUTTONS:
            return "on the menu and the panels";
        case KeyContext::SCORES:
            return "on the scores screen";
    }
    // Reached only by a value that none of the cases names.
    return "";
}

std::string keyBindingsText() {
    std::string out;
    // The first row's context equals the starting value of last, so without this flag the first
    // heading would be left out.
    bool first = true;
    KeyContext last = KeyContext::PLAY;
    for (const KeyBinding& b : keyBindings()) {
        if (first || b.context != last) {
            out += std::string("Keys ") + keyContextName(b.context) + ":\n";
            last = b.context;
            first = false;
        }
        std::string keys = b.keys;
        // Pads the keys to 22 characters so that the actions line up: "Ctrl+Z  U" has 9 and gets
        // 13 spaces. The max keeps a longer text whole, since resize would otherwise cut it.
        keys.resize(std::max<size_t>(keys.size(), 22), ' ');
        out += "  " + keys + "  " + b.action + "\n";
    }
    return out;
}
