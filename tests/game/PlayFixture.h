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
#include "json/JSONUtils.h"
#include "screens/PlayScreen.h"
#include "services/AppUtil.h"
#include "services/SoundManager.h"
#include "support/Harness.h"
#include "support/PlayProbe.h"

namespace ktest {

inline kovrat::VariantMap recordEntry(int type, int num) {
    kovrat::VariantMap m;
    m["TYPE"] = type;
    m["NUM"] = num;
    return m;
}

// A board in the stored record's form.
inline kovrat::VariantVector recordOf(const BoardText& rows) {
    kovrat::VariantVector record;
    for (const RecordEntry& e : entriesOf(rows)) record.push_back(recordEntry(e.type, e.num));
    return record;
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

    void enter(bool resume) { enter(resume ? PlaySetup::resumed() : PlaySetup()); }
    void enter(const PlaySetup& setup) {
        kovrat::Scene* scene = PlayScreen::createScene(setup);
        ASSERT_NE(scene, nullptr);
        h.runScene(scene);
        screen = PlayScreen::gI();
        ASSERT_NE(screen, nullptr);
        probe = PlayProbe(screen);
        ASSERT_EQ(probe.cellCount(), static_cast<size_t>(probe.game().rules().cellCount()));
    }

    // Replaces the board by the given position, as a resume of it would build it. Nothing is
    // dealt and nothing is stored.
    void setBoard(const BoardText& rows) {
        probe.setBoard(rows);
        h.frames(1);
    }

    // The board as the rules hold it, and as the cells show it (the same but while a ball is
    // on its way).
    BoardText board() const { return probe.board(); }
    BoardText shown() const { return probe.shownBoard(); }

    LineCell* cell(int row, int column) const { return probe.cell(row, column); }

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
        finishTurn();
    }
    // The frames until a walking ball has arrived and its turn is shown (a walk across the board
    // takes most of a second at the normal speed).
    void finishTurn() {
        for (int frame = 0; frame < 120 && probe.moving(); ++frame) h.frames(1);
        h.frames(1);
    }

    kovrat::SettingsStore* store() const { return kovrat::SettingsStore::getInstance(); }
    BoardText storedBoard() const {
        kovrat::Variant v =
            JSONUtils::gI()->valueFromString(store()->getStringForKey("KEY_LOAD", ""));
        if (v.getType() != kovrat::Variant::Type::VECTOR) return {};
        return textOfRecord(v.asVector());
    }

    Harness h;
    PlayScreen* screen = nullptr;
    PlayProbe probe{nullptr};
};

}  // namespace ktest
