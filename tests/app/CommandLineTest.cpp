// The desktop program's options.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using kovrat::CommandLine;

TEST(CommandLine, ReadsEveryOptionInBothSpellings) {
    CommandLine c = CommandLine::parse(
        {"--data-dir", "/tmp/k", "--size=720x960", "--renderer", "software", "--resources=/r"});
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_EQ(c.dataDir, "/tmp/k");
    EXPECT_EQ(c.widthPx, 720);
    EXPECT_EQ(c.heightPx, 960);
    EXPECT_EQ(c.renderer, "software");
    EXPECT_EQ(c.resourceDir, "/r");
    EXPECT_FALSE(c.help);
    EXPECT_FALSE(c.quitAfterFirstFrame);
    EXPECT_TRUE(CommandLine::parse({"-h"}).help);
    EXPECT_TRUE(CommandLine::parse({}).error.empty());
}

TEST(CommandLine, ReadsTheDiagnostics) {
    CommandLine c = CommandLine::parse({"--renderer", "software", "--quit-after-first-frame"});
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.quitAfterFirstFrame);
    EXPECT_FALSE(c.fullRedraw);
    EXPECT_EQ(c.renderer, "software");
    EXPECT_TRUE(CommandLine::parse({"--full-redraw"}).fullRedraw);
    // Switches: they take no value.
    EXPECT_FALSE(CommandLine::parse({"--quit-after-first-frame=1"}).error.empty());
    EXPECT_FALSE(CommandLine::parse({"--full-redraw=1"}).error.empty());
    std::string u = CommandLine::usage("kovrat");
    size_t diagnostics = u.find("Diagnostics:");
    ASSERT_NE(diagnostics, std::string::npos);
    EXPECT_GT(u.find("--quit-after-first-frame"), diagnostics);
    EXPECT_GT(u.find("--full-redraw"), diagnostics);
}

TEST(CommandLine, RejectsWhatItCannotUse) {
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "720"},      {"--size", "x1280"},        {"--size", "720x"},
        {"--size", "12x12"},    {"--size", "99999999x10"},  {"--renderer", "vulkan"},
        {"--data-dir"},         {"--data-dir="},            {"--frobnicate"},
        {"--size", "-720x1280"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(CommandLine::parse(args).error.empty()) << args[0];
    }
}

TEST(CommandLine, UsageNamesTheOptions) {
    std::string u = CommandLine::usage("kovrat");
    for (const char* option : {"--data-dir", "--size", "--renderer", "--resources", "--help"}) {
        EXPECT_NE(u.find(option), std::string::npos) << option;
    }
}
