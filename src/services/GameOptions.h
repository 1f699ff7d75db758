// The player's choices (route preview, reachable cells, move speed, reduced motion, pause when the
// window is left, the board of a new game) and the balls' skin, kept in the settings file. Read
// where they are used, so a change in the options panel takes effect on the next selection, move
// or new game.
#pragma once

#include <string>

enum class MoveSpeed { NORMAL = 0, FAST = 1, INSTANT = 2 };

class GameOptions {
public:
    // Hovering a reachable cell shows the route the ball would take. Off unless chosen.
    static bool getRoutePreview();
    static void setRoutePreview(bool on);
    // The cells the selected ball can reach are marked. On unless switched off.
    static bool getReachableCells();
    static void setReachableCells(bool on);
    // How fast a ball walks its route; a stored value the game does not know reads as normal.
    static MoveSpeed getMoveSpeed();
    static void setMoveSpeed(MoveSpeed speed);
    // No bounce of the selected ball and no particle bursts. Off unless chosen.
    static bool getReducedMotion();
    static void setReducedMotion(bool on);
    // The game pauses when its window loses the keyboard's focus (the player went to another
    // window), so that the clock does not run on. On unless switched off.
    static bool getPauseWhenAway();
    static void setPauseWhenAway(bool on);
    // The id of the board a new game is dealt on (the classic one unless another was chosen);
    // whether it names a board is for the game to tell.
    static std::string getBoard();
    static void setBoard(const std::string& rulesId);

    // The balls' skin (1 to 3) the board shows, kept from the last change over new games and
    // restarts; a stored value the game does not know reads as 1.
    static int getSkin();
    static void setSkin(int skin);

    // Seconds per cell of a route at the chosen speed: 0.05 normal (a walk across the board in
    // under a second, followed by the eye), 0.02 fast, 0 instant.
    static double getStepSeconds();
    static double stepSecondsFor(MoveSpeed speed);
    // normal → fast → instant → normal.
    static MoveSpeed nextSpeed(MoveSpeed speed);
};
