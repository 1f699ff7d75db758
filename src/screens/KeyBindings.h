// Every key the game answers to, in one table: the play screen and the focus ring look their
// commands up here, and the help overlay, `kovrat --help` and the manual page show the same rows.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Keys.h"

enum class KeyCommand {
    NONE,
    // the play screen
    CURSOR_UP,
    CURSOR_DOWN,
    CURSOR_LEFT,
    CURSOR_RIGHT,
    ACTIVATE,  // select the ball under the cursor, or send the selected ball there
    DESELECT,  // puts the selected ball down; with none, Escape is the back key
    UNDO,
    SKIN,
    SOUND,
    NEW_GAME,
    HINT,  // show a good move on the board, without playing it
    OPTIONS,
    HELP,
    QUIT,
    // the menu and the panels
    FOCUS_PREVIOUS,
    FOCUS_NEXT,
    PRESS,
    // the scores screen
    NEXT_BOARD,  // another board's table and statistics
    DAILY,       // the game of the day
};

// Where a row applies: on the board, on the menu and the panels, or on the scores screen.
enum class KeyContext { PLAY, BUTTONS, SCORES };

struct KeyChord {
    kovrat::Key key;
    int mods;  // exactly these modifiers (KEYMOD_*) must be held
};

struct KeyBinding {
    KeyContext context;
    KeyCommand command;
    const char* keys;    // as the player reads them: "Ctrl+Z  U"
    const char* action;  // what they do
    std::vector<KeyChord> chords;
    bool repeats;  // a held key repeats the command (cursor and focus moves)
};

// The rows in the order the help shows them.
const std::vector<KeyBinding>& keyBindings();
// The command a key press means in a context; NONE when it means nothing there (or is the repeat
// of a key that does not repeat).
KeyCommand commandFor(KeyContext context, const kovrat::KeyEvent& key);
// Where a context's rows apply, as the help's headings say it: "on the board", ...
const char* keyContextName(KeyContext context);
// The table as plain text, one row a line: keys, then what they do.
std::string keyBindingsText();
