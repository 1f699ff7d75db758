// The keyboard as the engine hands it on: a key, the modifiers held with it, and whether it is a
// repeat of a held key.
#pragma once

namespace kovrat {

// Keys by what they mean, not where they sit: letters and digits are their lower-case ASCII
// codes, so `keyOf('z')` names Z on any layout.
enum class Key : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Slash = '/',
    Question = '?',
    Up = 0x100,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};
constexpr Key keyOf(char c) {
    return static_cast<Key>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Modifier keys held with a key, as a bit set.
enum KeyMod : int {
    KEYMOD_NONE = 0,
    KEYMOD_SHIFT = 1,
    KEYMOD_CTRL = 2,
    KEYMOD_ALT = 4,
    KEYMOD_GUI = 8,
};

struct KeyEvent {
    Key key = Key::None;
    int mods = KEYMOD_NONE;
    bool repeat = false;

    bool ctrl() const { return (mods & KEYMOD_CTRL) != 0; }
    bool shift() const { return (mods & KEYMOD_SHIFT) != 0; }
    bool alt() const { return (mods & KEYMOD_ALT) != 0; }
    // No modifier but Shift: a plain key press for shortcuts such as "U" or "?".
    bool plain() const { return (mods & ~KEYMOD_SHIFT) == 0; }
};

}  // namespace kovrat
