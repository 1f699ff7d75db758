// Where the play screen's column goes: the top bar, the board and the bottom bar one above the
// other, all at one scale, so that the bars always span the board's width. The column is as large
// as the view's width and height allow: a squarer view (or a landscape window's fitted layout)
// shrinks the whole column instead of only the bars; in a taller one the bars keep to the top and
// the bottom edge and the board is centred between them (the panels, centred on the view, then
// leave the top bar's numbers in sight).
#pragma once

#include "engine/base/Extent2.h"

struct PlayLayout {
    // The column's gaps at scale 1: above the top bar, between the board and the bottom bar, and
    // under the bottom bar.
    static constexpr float kTopMargin = 8.0f;
    static constexpr float kBoardGap = 16.0f;
    static constexpr float kBottomMargin = 8.0f;

    float scale = 1.0f;      // of both bars and of a board of the classic board's width
    float topBarTop = 0.0f;  // the upper edges, in the view's units (y up)
    float boardTop = 0.0f;
    float bottomBarTop = 0.0f;
    float bottom = 0.0f;  // the bottom bar's lower edge

    // The column for a view of that size, bars of barHeight and a board boardSide across, both
    // drawn for a view designWidth wide.
    static PlayLayout fit(const kovrat::Extent2& visible, float barHeight, float boardSide,
                          float designWidth);
    // The play screen's column in the running view, for its bar picture and the classic board.
    static PlayLayout current();
};
