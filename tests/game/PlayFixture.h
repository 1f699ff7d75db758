// A play screen running in the headless harness, with boards written as nine rows of text and
// taps on cells where a player's finger would land.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/PlayScreen.h"
#include "json/JSONUtils.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"
#include "support/FreshSingletons.h"
#include "support/Harness.h"

namespace ktest {

// Board text: one string of nine characters per row, from the top. '.' is an empty cell, '0'..'7'
// a ball of that colour, 'a'..'h' a preview ball of colour 0..7.
using BoardText = std::vector<std::string>;

inline kovrat::VariantMap recordEntry(int type, int num) {
    kovrat::VariantMap m;
    m["TYPE"] = type;
    m["NUM"] = num;
    return m;
}

inline kovrat::VariantVector recordOf(const BoardText& rows) {
    kovrat::VariantVector record;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            char ch = r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[r].size())
                          ? rows[r][c]
                          : '.';
            if (ch >= '0' && ch <= '7') {
                record.push_back(recordEntry(BALL, ch - '0'));
            } else if (ch >= 'a' && ch <= 'h') {
                record.push_back(recordEntry(NEXT, ch - 'a'));
            } else {
                record.push_back(recordEntry(EMPTY, 0));
            }
        }
    }
    return record;
}

inline char cellChar(const LineCell* cell) {
    switch (cell->getType()) {
        case BALL:
            return static_cast<char>('0' + cell->getValue());
        case NEXT:
            return static_cast<char>('a' + cell->getValue());
        default:
            return '.';
    }
}

// A record (as stored) in board text; entries that are not maps read as empty cells.
inline BoardText textOfRecord(const kovrat::VariantVector& record) {
    BoardText rows(9, std::string(9, '.'));
    for (size_t i = 0; i < record.size() && i < 81; ++i) {
        if (record[i].getType() != kovrat::Variant::Type::MAP) continue;
        const kovrat::VariantMap& m = record[i].asMap();
        int type = kovrat::valueForKey(m, "TYPE").asInt();
        int num = kovrat::valueForKey(m, "NUM").asInt();
        char ch = type == BALL   ? static_cast<char>('0' + num)
                  : type == NEXT ? static_cast<char>('a' + num)
                                 : '.';
        rows[i / 9][i % 9] = ch;
    }
    return rows;
}

// The same board with every row written out in full.
inline BoardText normal(const BoardText& rows) {
    return textOfRecord(recordOf(rows));
}

// A full board without a run anywhere: neighbours along a row differ by 1, along a column by 3,
// along the diagonals by 4 and 2 (mod 8).
inline BoardText patternBoard() {
    BoardText rows(9, std::string(9, '.'));
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) rows[r][c] = static_cast<char>('0' + (3 * r + c) % 8);
    }
    return rows;
}

// The board character of a preview ball of the colour of a ball character.
inline char preview(char ball) {
    return static_cast<char>(ball - '0' + 'a');
}

class PlayFixture : public ::testing::Test {
protected:
    explicit PlayFixture(int width = 720, int height = 1280, uint32_t seed = 1)
        : h(width, height, seed) {}

    // A new game, dealt as a player would get it.
    void SetUp() override { enter(false); }

    void enter(bool resume) {
        PlayScreen::isLoad = resume;
        kovrat::Scene* scene = PlayScreen::createScene();
        ASSERT_NE(scene, nullptr);
        h.runScene(scene);
        screen = PlayScreen::gI();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->cells.size(), 81u);
    }

    // Replaces the board by the given position, as a resume of it would build it. Nothing is
    // dealt and nothing is stored.
    void setBoard(const BoardText& rows) {
        screen->saveCells = recordOf(rows);
        bool wasLoad = PlayScreen::isLoad;
        PlayScreen::isLoad = true;
        screen->initPlay();
        PlayScreen::isLoad = wasLoad;
        h.frames(1);
    }

    BoardText board() const {
        BoardText rows(9, std::string(9, '.'));
        for (size_t i = 0; i < screen->cells.size(); ++i)
            rows[i / 9][i % 9] = cellChar(screen->cells[i]);
        return rows;
    }

    LineCell* cell(int row, int column) const {
        return screen->cells[static_cast<size_t>(row * 9 + column)];
    }

    // Where the centre of a cell is on the screen.
    kovrat::Point2 worldOf(int row, int column) const {
        LineCell* c = cell(row, column);
        return c->getParent()->convertToWorldSpace(c->getPosition());
    }

    void tapCell(int row, int column) {
        kovrat::Point2 p = worldOf(row, column);
        h.tap(p.x, p.y);
    }

    // Select a ball and send it to a cell; then wait for the ball to arrive and its turn to end.
    void move(int fromRow, int fromColumn, int toRow, int toColumn, double wait = 0.5) {
        tapCell(fromRow, fromColumn);
        tapCell(toRow, toColumn);
        h.advance(wait);
    }

    kovrat::SettingsStore* store() const { return kovrat::SettingsStore::getInstance(); }
    BoardText storedBoard() const {
        kovrat::Variant v =
            JSONUtils::gI()->valueFromString(store()->getStringForKey("KEY_LOAD", ""));
        if (v.getType() != kovrat::Variant::Type::VECTOR) return {};
        return textOfRecord(v.asVector());
    }

    FreshSingletons singletons;
    Harness h;
    PlayScreen* screen = nullptr;
};

}  // namespace ktest
