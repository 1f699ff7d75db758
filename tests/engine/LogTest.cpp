// The log's sink: a sink given back and set again is exactly the one that was there, through
// either kind of call, so that pairs of set and restore never pile up wrappers (each line went
// through every one of them) and a sink told the levels keeps being told them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

using kovrat::Log;
using kovrat::LogLevel;

TEST(Log, ASinkGivenBackIsTheSinkThatWasThere) {
    std::vector<std::pair<LogLevel, std::string>> levelled;
    const auto withLevels = [&levelled](LogLevel level, const std::string& text) {
        levelled.emplace_back(level, text);
    };
    const Log::LevelSink outer = Log::setLevelSink(withLevels);
    for (int i = 0; i < 1000; ++i) {
        const Log::Sink before = Log::setSink([](const std::string&) {});
        Log::setSink(before);
    }
    Log::warning("a warning");
    Log::debug("a trace");
    EXPECT_EQ(levelled, (std::vector<std::pair<LogLevel, std::string>>{
                            {LogLevel::Warning, "a warning"}, {LogLevel::Debug, "a trace"}}));
    const Log::LevelSink back = Log::setLevelSink(nullptr);
    EXPECT_NE(back.target<decltype(withLevels)>(), nullptr) << "not wrapped";

    std::vector<std::string> plainLines;
    const auto plain = [&plainLines](const std::string& text) { plainLines.push_back(text); };
    Log::setSink(plain);
    for (int i = 0; i < 1000; ++i) {
        const Log::LevelSink before = Log::setLevelSink([](LogLevel, const std::string&) {});
        Log::setLevelSink(before);
    }
    klog("a line");
    const Log::Sink again = Log::setSink(nullptr);
    EXPECT_NE(again.target<decltype(plain)>(), nullptr) << "not wrapped";
    EXPECT_EQ(plainLines, std::vector<std::string>{"a line"});
    Log::setLevelSink(outer);
}
