// The tests' window into a play screen: the board as text in and out, the phase, score, clock,
// selection and preview balls, and the widgets a player looks at. The screen's own state stays
// private; only this probe reads it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/BoardMarks.h"
#include "game/PlayScreen.h"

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

class PlayProbe {
public:
    explicit PlayProbe(const PlayScreen* screen = PlayScreen::gI())
        : s_(const_cast<PlayScreen*>(screen)) {}

    PlayScreen* screen() const { return s_; }
    const GameModel& game() const { return s_->game_; }

    // The position as the rules hold it, and as the cells show it.
    BoardText board() const { return textOf(s_->game_.position().cells); }
    BoardText shownBoard() const {
        BoardText rows(9, std::string(9, '.'));
        for (size_t i = 0; i < s_->cells.size() && i < 81; ++i) {
            rows[i / 9][i % 9] = cellChar(s_->cells[i]->getType(), s_->cells[i]->getValue());
        }
        return rows;
    }
    // Replaces the board by the given position, as a resume of it would build it (the score and
    // clock stay). Nothing is dealt and nothing is stored.
    void setBoard(const BoardText& rows) {
        s_->game_.load(entriesOf(rows), s_->game_.position().score,
                       s_->game_.position().playTime);
        const bool wasResume = s_->resume_;
        s_->resume_ = true;
        s_->initPlay();
        s_->resume_ = wasResume;
    }
    // The record a resume or an undo goes back to.
    BoardText record() const { return textOf(s_->game_.record().cells); }

    PlayScreen::Phase phase() const { return s_->phase(); }
    // The board takes touches, undo and the skin button.
    bool takesInput() const { return s_->accepts(PlayScreen::Command::Kind::Touch); }
    bool paused() const { return s_->paused_; }
    bool moving() const { return s_->pendingTurn_ != nullptr; }
    int score() const { return s_->game_.position().score; }
    int playTime() const { return s_->game_.position().playTime; }
    bool canUndo() const { return s_->game_.canUndo(); }
    bool boardFull() const { return s_->game_.isBoardFull(); }
    // The selected ball's cell, or −1.
    int selected() const { return s_->selected_; }
    // The cells holding preview balls, in the order they were placed.
    std::vector<int> previews() const { return s_->game_.position().previews; }

    // Sets the score or the clock, as a game that has come that far would have them.
    void setScore(int score) {
        s_->game_.load(entriesOf(board()), score, playTime());
        s_->showScore();
    }
    void setPlayTime(int seconds) { s_->game_.setPlayTime(seconds); }
    // Replaces the board by a stored record's entries, as a resume would read them.
    void setRecord(const std::vector<RecordEntry>& record) {
        s_->game_.load(record, score(), playTime());
        const bool wasResume = s_->resume_;
        s_->resume_ = true;
        s_->initPlay();
        s_->resume_ = wasResume;
    }
    // The same from a record in its stored form, read with the stored game's tolerance.
    void setRecord(const kovrat::VariantVector& record) {
        setRecord(PlayScreen::recordEntriesOf(record));
    }
    // The selected ball's cell as drawn, or null.
    LineCell* selectedCell() const { return s_->selected_ < 0 ? nullptr : cell(s_->selected_); }
    // The cells of the preview balls, in placing order.
    kovrat::RefVector<LineCell> nextCells() const {
        kovrat::RefVector<LineCell> list;
        for (int i : previews()) list.pushBack(cell(i));
        return list;
    }

    // What is drawn.
    const kovrat::RefVector<LineCell>& cells() const { return s_->cells; }
    size_t cellCount() const { return s_->cells.size(); }
    LineCell* cell(int index) const { return s_->cells[static_cast<size_t>(index)]; }
    LineCell* cell(int row, int column) const { return cell(row * 9 + column); }
    kovrat::LayerColor* boardLayer() const { return s_->boardLayer; }
    kovrat::Sprite* topBar() const { return s_->topBar; }
    // The top bar's preview pictures, 1..3.
    kovrat::Sprite* previewBall(int k) const {
        return k == 1 ? s_->previewBall1 : k == 2 ? s_->previewBall2 : s_->previewBall3;
    }
    std::vector<int> previewColours() const {
        return {s_->previewBall1->getTag(), s_->previewBall2->getTag(),
                s_->previewBall3->getTag()};
    }
    std::string scoreText() const { return s_->scoreLabel->getString(); }
    std::string bestText() const { return s_->highScoreLabel->getString(); }
    std::string timeText() const { return s_->timeLabel->getString(); }
    kovrat::Label* timeLabel() const { return s_->timeLabel; }
    kovrat::Label* scoreLabel() const { return s_->scoreLabel; }
    kovrat::Label* highScoreLabel() const { return s_->highScoreLabel; }
    kovrat::Layer* panel() const { return s_->panelLayer; }
    bool pausePanelShown() const { return s_->panelLayer && s_->pausePanelShown; }
    bool gameOverShown() const { return s_->panelLayer && !s_->pausePanelShown; }
    bool canChangeSkin() const { return s_->canChangeSkin; }
    bool moveEndPending() const { return s_->pendingMoveEnd != nullptr; }
    kovrat::Extent2 visibleSize() const { return s_->visibleSize; }
    // The cursor, reachable cells, route preview and refusal flash over the cells.
    BoardMarks* marks() const { return s_->marks; }
    // What a new selection and a pointed-at cell make the screen do, for the benchmarks.
    void refreshMarks() { s_->refreshMarks(); }
    void previewRouteTo(int index) { s_->previewRouteTo(index); }

    // The game in progress as its record in the history will read, and its random source.
    const GameRecord& tally() const { return s_->tally_.record(); }
    const GameRandom& random() const { return s_->random_; }
    // The game-over panel's board button, and whether the panel is moved aside.
    kovrat::Button* boardButton() const { return s_->boardButton; }
    bool panelAside() const { return s_->panelAside_; }

private:
    PlayScreen* s_;
};

}  // namespace ktest
