// Pictures of a board with every colour in every skin and both cell backgrounds, drawn by the
// headless back end, for looking at. Set KOVRAT_SHOT_DIR to keep them; otherwise they go to the
// run's temporary directory.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/PlayFixture.h"

using namespace kovrat;

TEST(BoardPictures, EveryColourInEverySkin) {
    ktest::Harness h(720, 1280);
    const char* dir = std::getenv("KOVRAT_SHOT_DIR");
    std::string outDir = dir && *dir ? std::string(dir) + "/" : h.dataDir();
    std::filesystem::create_directories(outDir);

    Scene* scene = PlayScreen::createScene();
    h.runScene(scene);
    PlayScreen* screen = PlayScreen::gI();
    ktest::PlayProbe probe(screen);
    // Row r holds colour r: four full balls, then four preview balls, then an empty cell.
    std::vector<RecordEntry> record;
    for (int k = 0; k < 81; ++k) {
        int row = k / 9, column = k % 9;
        int type = row == 8 || column == 8 ? EMPTY : column < 4 ? BALL : NEXT;
        record.push_back({type, row, true});
    }
    probe.setRecord(record);
    h.advance(0.5);

    const char* names[] = {"skin1", "skin2", "skin3", "skin1-second-background",
                           "skin2-second-background"};
    for (int shot = 0; shot < 5; ++shot) {
        if (shot > 0) {
            for (LineCell* cell : probe.cells()) cell->reloadSkin();
            h.advance(0.5);
        }
        std::string path = outDir + "board-" + names[shot] + ".png";
        ASSERT_TRUE(h.screenshot(path)) << path;
        EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
    }
}
