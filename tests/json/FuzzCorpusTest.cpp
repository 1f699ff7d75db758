// Replays the committed fuzz corpus through the fuzz targets' own checks, so a fixed crash stays
// fixed without running the fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzBodies.h"
#include "support/LogCapture.h"

namespace {

using ktest::LogCapture;
using Check = const char* (*)(const uint8_t*, size_t);

// Hands the bytes of each file in the target's folder to its check, which returns null when all is
// well and otherwise a text naming what failed.
void replay(const char* target, Check check) {
    const std::filesystem::path dir = std::filesystem::path(KOVRAT_FUZZ_CORPUS) / target;
    // Leaves replay with a clear message; the iterator below would throw on a missing folder.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    LogCapture quiet;  // damaged inputs log a line each
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode, so that no platform changes line ends or stops early and the check gets the
        // exact bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        const char* failure = check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // EXPECT and not ASSERT, so one failing input does not hide the others. The message is
        // built only on failure, when the pointer is not null.
        EXPECT_EQ(failure, nullptr) << entry.path() << ": " << failure;
        ++files;
    }
    // An empty folder would otherwise pass without checking anything.
    EXPECT_GT(files, 0u);
}

}  // namespace

TEST(FuzzCorpus, Json) {
    replay("fuzz_json", kovrat_fuzz::checkJson);
}
TEST(FuzzCorpus, JsonWrite) {
    replay("fuzz_json_write", kovrat_fuzz::checkJsonWrite);
}
TEST(FuzzCorpus, Decrypt) {
    replay("fuzz_decrypt", kovrat_fuzz::checkDecrypt);
}
TEST(FuzzCorpus, Base64) {
    replay("fuzz_base64", kovrat_fuzz::checkBase64);
}
TEST(FuzzCorpus, Scores) {
    replay("fuzz_scores", kovrat_fuzz::checkScores);
}
TEST(FuzzCorpus, Settings) {
    replay("fuzz_settings", kovrat_fuzz::checkSettings);
}
TEST(FuzzCorpus, PropertyList) {
    replay("fuzz_plist", kovrat_fuzz::checkPropertyList);
}
TEST(FuzzCorpus, BitmapFont) {
    replay("fuzz_fnt", kovrat_fuzz::checkBitmapFont);
}
TEST(FuzzCorpus, History) {
    replay("fuzz_history", kovrat_fuzz::checkHistory);
}
TEST(FuzzCorpus, PictureHeader) {
    replay("fuzz_picture", kovrat_fuzz::checkPictureHeader);
}
