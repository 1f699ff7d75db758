// The game in the settings: the record of the board at the start of the last move, which undo
// goes back to, and the position the player left, which a resume shows (game/StoredGame).
#include "game/PlayScreen.h"
#include "services/AppUtil.h"

using namespace kovrat;

namespace {
const char* const kCurScore = "KEY_CURSCORE";

VariantMap entryOf(const LineCell* cell) {
    VariantMap entry;
    entry["TYPE"] = static_cast<int>(cell->getType());
    entry["NUM"] = cell->getValue();
    return entry;
}
}  // namespace

void PlayScreen::updateSaveCell(LineCell* cell) {
    if (!cell) return;
    const Point2& pos = cell->getPos();
    size_t index = static_cast<size_t>(pos.y * kBoardSize + pos.x);
    if (index >= saveCells.size()) return;
    // Other keys of the entry are kept; an entry that is not a map (a damaged record) is
    // replaced by one.
    VariantMap entry;
    if (saveCells[index].getType() == Variant::Type::MAP) entry = saveCells[index].asMap();
    entry["TYPE"] = static_cast<int>(cell->getType());
    entry["NUM"] = cell->getValue();
    saveCells[index] = entry;
}

StoredPosition PlayScreen::currentPosition() const {
    StoredPosition position;
    position.record.reserve(cells.size());
    for (const LineCell* cell : cells) position.record.emplace_back(entryOf(cell));
    for (const LineCell* cell : nextCells) {
        position.previews.push_back(
            static_cast<int>(cell->getPos().y * kBoardSize + cell->getPos().x));
    }
    position.score = score;
    position.playTime = playTime;
    return position;
}

void PlayScreen::storeGame() {
    for (LineCell* cell : cells) updateSaveCell(cell);
    StoredPosition undoPoint;
    undoPoint.record = saveCells;
    undoPoint.previews = StoredGame::previewsOf(saveCells);
    undoPoint.score = score;
    undoPoint.playTime = playTime;
    // The board is this very position: a resume before the coming move ends shows it, and has
    // nothing to undo.
    StoredGame::store(&undoPoint, currentPosition(), false);
}

void PlayScreen::storeCurrent() {
    StoredGame::store(nullptr, currentPosition(), canUndo);
}

void PlayScreen::storeClock() {
    StoredGame::storeClock(playTime);
}

bool PlayScreen::hasStoredGame() {
    return StoredGame::hasStoredGame();
}

void PlayScreen::forgetStoredGame() {
    StoredGame::forget();
}

void PlayScreen::loadData() {
    AppUtil* util = AppUtil::getInstance();
    resumed_.reset();
    if (isLoad) {
        StoredGame::Resume resume;
        if (!StoredGame::read(resume)) {
            // Nothing readable: an empty board, with the stored clock.
            playTime = StoredGame::undoPointTime();
            return;
        }
        saveCells = resume.undoPoint.record;
        undoScore = resume.undoPoint.score;
        canUndo = resume.canUndo;
        score = resume.position.score;
        playTime = resume.position.playTime;
        resumed_ = std::make_unique<StoredPosition>(std::move(resume.position));
        showScore();
        return;
    }

    saveCells.clear();
    StoredGame::padRecord(saveCells);
    score = 0;
    util->saveScore(0, kCurScore);
    showScore();
    playTime = 0;
    canUndo = false;
}
