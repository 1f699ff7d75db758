// Boards as text for the tests: one string per row, in and out of the rules' own forms. No
// engine here, so the session's tests use it as well as the screen's.
#pragma once

#include <string>
#include <vector>

#include "game/model/GameModel.h"

namespace ktest {

// Board text: one string per row, from the top. '.' is an empty cell, '0'..'7' a ball of that
// colour, 'a'..'h' a preview ball of colour 0..7. Rows left out, or cut short, are empty cells.
using BoardText = std::vector<std::string>;

inline char cellChar(TypeCell type, int colour) {
    switch (type) {
        case BALL:
            return static_cast<char>('0' + colour);
        case NEXT:
            return static_cast<char>('a' + colour);
        default:
            return '.';
    }
}

inline std::vector<RecordEntry> entriesOf(const BoardText& rows, int size = 9) {
    std::vector<RecordEntry> entries;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            char ch = r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[r].size())
                          ? rows[r][c]
                          : '.';
            if (ch >= '0' && ch <= '7') {
                entries.push_back({BALL, ch - '0', true});
            } else if (ch >= 'a' && ch <= 'h') {
                entries.push_back({NEXT, ch - 'a', true});
            } else {
                entries.push_back({EMPTY, 0, true});
            }
        }
    }
    return entries;
}

inline BoardText textOf(const std::vector<Cell>& cells, int size = 9) {
    BoardText rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    for (size_t i = 0; i < cells.size(); ++i) {
        rows[i / static_cast<size_t>(size)][i % static_cast<size_t>(size)] =
            cellChar(cells[i].type, cells[i].colour);
    }
    return rows;
}

}  // namespace ktest
