// The tests' window into a play screen: the board as text in and out, the phase, score, clock,
// selection and preview balls, and the widgets a player looks at. The screen's own state stays
// private; only this probe reads it.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "play/BoardMarks.h"
#include "play/BoardView.h"
#include "screens/PlayScreen.h"
#include "support/BoardText.h"

namespace ktest {

class PlayProbe {
public:
    explicit PlayProbe(const PlayScreen* screen = PlayScreen::gI())
        : s_(const_cast<PlayScreen*>(screen)) {}

    PlayScreen* screen() const { return s_; }
    const PlaySession& session() const { return s_->session_; }
    const GameModel& game() const { return s_->session_.game(); }

    // Cells along a side of the board played.
    int size() const { return game().rules().boardSize; }
    // The position as the rules hold it, and as the cells show it.
    BoardText board() const { return textOf(game().position().cells, size()); }
    BoardText shownBoard() const {
        const size_t n = static_cast<size_t>(size());
        BoardText rows(n, std::string(n, '.'));
        const kovrat::RefVector<LineCell>& shown = cells();
        for (size_t i = 0; i < shown.size() && i < n * n; ++i) {
            rows[i / n][i % n] = cellChar(shown[i]->getType(), shown[i]->getValue());
        }
        return rows;
    }
    // Replaces the board by the given position, as a resume of it would build it (the score and
    // clock stay). Nothing is dealt and nothing is stored.
    void setBoard(const BoardText& rows) { setRecord(entriesOf(rows, size())); }
    // The record a resume or an undo goes back to.
    BoardText record() const { return textOf(game().record().cells, size()); }

    PlayScreen::Phase phase() const { return s_->phase(); }
    // The board takes touches, undo and the skin button.
    bool takesInput() const { return session().accepts(PlayScreen::Command::Kind::Touch); }
    bool paused() const { return session().paused(); }
    bool moving() const { return session().moving(); }
    int score() const { return game().position().score; }
    int playTime() const { return game().position().playTime; }
    bool canUndo() const { return game().canUndo(); }
    bool boardFull() const { return game().isBoardFull(); }
    // The selected ball's cell, or −1.
    int selected() const { return session().selected(); }
    // The cells holding preview balls, in the order they were placed.
    std::vector<int> previews() const { return game().position().previews; }

    // Sets the score or the clock, as a game that has come that far would have them.
    void setScore(int score) {
        s_->session_.loadBoard(entriesOf(board(), size()), score, playTime());
        s_->bars_.showScore(score);
    }
    void setPlayTime(int seconds) { s_->session_.setPlayTime(seconds); }
    // Replaces the board by a stored record's entries, as a resume would read them.
    void setRecord(const std::vector<RecordEntry>& record) {
        s_->session_.loadBoard(record, score(), playTime());
        const bool wasResume = s_->resume_;
        s_->resume_ = true;
        s_->initPlay();
        s_->resume_ = wasResume;
    }
    // The same from a record in its stored form, read with the stored game's tolerance.
    void setRecord(const kovrat::VariantVector& record) { setRecord(GameStore::entriesOf(record)); }
    // The selected ball's cell as drawn, or null.
    LineCell* selectedCell() const { return selected() < 0 ? nullptr : cell(selected()); }
    // The cells of the preview balls, in placing order.
    kovrat::RefVector<LineCell> nextCells() const {
        kovrat::RefVector<LineCell> list;
        for (int i : previews()) list.pushBack(cell(i));
        return list;
    }

    // What is drawn.
    BoardView* view() const { return s_->view_; }
    const kovrat::RefVector<LineCell>& cells() const { return s_->view_->cells(); }
    size_t cellCount() const { return cells().size(); }
    LineCell* cell(int index) const { return cells()[static_cast<size_t>(index)]; }
    LineCell* cell(int row, int column) const { return cell(row * size() + column); }
    kovrat::LayerColor* boardLayer() const { return s_->view_; }
    kovrat::Sprite* topBar() const { return s_->bars_.topBar(); }
    // The top bar's preview pictures, 1..3.
    kovrat::Sprite* previewBall(int k) const {
        return s_->bars_.previews()[static_cast<size_t>(k - 1)];
    }
    std::vector<int> previewColours() const {
        std::vector<int> colours;
        for (kovrat::Sprite* s : s_->bars_.previews()) colours.push_back(s->getTag());
        return colours;
    }
    std::string scoreText() const { return s_->bars_.scoreLabel()->getString(); }
    std::string bestText() const { return s_->bars_.bestLabel()->getString(); }
    std::string timeText() const { return s_->bars_.timeLabel()->getString(); }
    kovrat::Label* timeLabel() const { return s_->bars_.timeLabel(); }
    kovrat::Label* scoreLabel() const { return s_->bars_.scoreLabel(); }
    kovrat::Label* highScoreLabel() const { return s_->bars_.bestLabel(); }
    kovrat::Layer* panel() const { return s_->panels_.layer(); }
    bool pausePanelShown() const {
        return panel() && session().panel() == PlaySession::Panel::Pause;
    }
    bool gameOverShown() const { return panel() && session().panel() == PlaySession::Panel::Over; }
    bool canChangeSkin() const { return session().skinReady(); }
    bool moveEndPending() const { return s_->pendingMoveEnd_ != nullptr; }
    kovrat::Extent2 visibleSize() const { return s_->visibleSize_; }
    // The cursor, reachable cells, route preview and refusal flash over the cells.
    BoardMarks* marks() const { return s_->view_->marks(); }
    // What a new selection and a pointed-at cell make the screen do, for the benchmarks.
    void refreshMarks() { s_->view_->refreshMarks(); }
    void previewRouteTo(int index) { s_->view_->previewRouteTo(index); }

    // The game in progress as its record in the history will read, and its random source.
    const GameRecord& tally() const { return session().tally(); }
    const GameRandom& random() const { return session().random(); }
    // The game-over panel's board button, and whether the panel is moved aside.
    kovrat::Button* boardButton() const { return s_->panels_.boardButton(); }
    bool panelAside() const { return s_->panels_.aside(); }

private:
    PlayScreen* s_;
};

}  // namespace ktest
