// What a board cell holds. The numbers are stored as such in the saved game.
#pragma once

enum TypeCell { EMPTY = 0, NEXT = 1, BALL = 2 };
