// libFuzzer entry for the friends' score list the host delivers as JSON: whatever the text, the
// call returns, and what it stores and logs hangs together.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "platform/PlatformHelper.h"

namespace {

std::vector<std::string>* gLines = nullptr;

void fail(const char* why, const std::string& text) {
    std::fprintf(stderr, "fuzz_scores: %s (input of %zu bytes)\n", why, text.size());
    std::abort();
}

bool isIntText(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    return *end == '\0' && v >= -2147483648L && v <= 2147483647L && std::to_string(v) == s;
}

}  // namespace

// Only the platform service's own lines are kept, to be checked; the reader's go nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::vector<std::string> lines;
    gLines = &lines;
    kovrat::Log::setSink([](const std::string& line) {
        if (line.rfind("PlatformHelper::", 0) == 0 || line.rfind("Map(", 0) == 0) {
            gLines->push_back(line);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string>& lines = *gLines;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PlatformHelper* platform = PlatformHelper::getInstance();
    // Four keys: no delivered entry can look like this one.
    const PlatformHelper::ScoreList marker = {
        {{"Name", "m"}, {"Id", "m"}, {"Score", "0"}, {"!", ""}}};
    platform->onListScoreFB(marker);
    lines.clear();

    platform->onListScoreFBAndroid(text);

    const PlatformHelper::ScoreList stored = platform->getListScoreFB();
    if (lines.empty() ||
        lines[0] != "PlatformHelper::onListScoreFBAndroid=" + std::string(text.c_str())) {
        fail("the first line is not the text", text);
    }
    if (stored == marker) {
        if (lines.size() != 1) fail("lines written although nothing was handed on", text);
        return 0;
    }
    const size_t n = lines.size();
    if (n < 4 || lines[n - 3] != "PlatformHelper::onListScoreFB" ||
        lines[n - 2] != "PlatformHelper::onListScoreFB1" ||
        lines[n - 1] != "PlatformHelper::onListScoreFBAndroid2") {
        fail("a handed-on list does not end with the stored lines", text);
    }
    if (stored.empty()) {
        if (n != 4 &&
            !(n >= 5 && lines[1].rfind("PlatformHelper::onListScoreFBAndroid-Size=", 0) == 0)) {
            fail("unexpected lines for an empty list", text);
        }
    } else if (n - 5 != stored.size()) {
        fail("one Map line per entry expected", text);
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        const PlatformHelper::ScoreEntry& e = stored[i];
        if (e.size() != 3 || !e.count("Name") || !e.count("Id") || !e.count("Score")) {
            fail("an entry without exactly Name, Id and Score", text);
        }
        if (!isIntText(e.at("Score"))) fail("a score that is not decimal int text", text);
        const std::string& line = lines[2 + i];
        const std::string tail =
            "=Name" + e.at("Name") + ", Score=" + e.at("Score") + ", Id=" + e.at("Id");
        if (line.rfind("Map(", 0) != 0 || line.size() < tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
            fail("a Map line that does not show its entry", text);
        }
    }
    return 0;
}
