// The desktop program's options.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using kovrat::CommandLine;

// Checks the option parser through its results: parse takes the arguments as a list and reports
// trouble in the error string, which stays empty when all went well. Some tests use fixed argument
// lists, good and bad; another walks the option table itself, so that the help text and the parser
// are held to the same rows. The help is also checked for its layout, and wrapText is tried
// directly.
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
    // The short spelling and an empty argument list are both accepted without further options.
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
    // Covers a missing half of the size, numbers refused although the form is right (12x12,
    // 99999999x10), a negative width, an unknown renderer, a missing and an empty value, and an
    // unknown option.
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
    for (const char* option :
         {"--data-dir", "--size", "--renderer", "--resources", "--help", "--version"}) {
        EXPECT_NE(u.find(option), std::string::npos) << option;
    }
}

TEST(CommandLine, ReadsTheVersionSwitch) {
    EXPECT_TRUE(CommandLine::parse({"--version"}).version);
    EXPECT_FALSE(CommandLine::parse({"--version=2"}).error.empty());
    std::string v = CommandLine::versionText();
    // Has to stop the test on failure, since substr(7) below throws when the text is shorter than
    // the prefix.
    ASSERT_EQ(v.compare(0, 7, "kovrat "), 0) << v;
    // Three dotted numbers, as project() gives them.
    int dots = 0;
    for (char ch : v.substr(7)) {
        if (ch == '.') {
            ++dots;
        } else {
            // Whatever is not a dot must be a digit, so a suffix after the numbers fails; together
            // with the count of two dots this accepts a form like 1.2.3.
            EXPECT_TRUE(ch >= '0' && ch <= '9') << v;
        }
    }
    EXPECT_EQ(dots, 2) << v;
}

// Every row of the table, whatever it is: listed once in its own section, within 79 columns, and
// parsed in the spellings its kind allows.
TEST(CommandLine, EveryRowOfTheTableIsListedAndParsed) {
    const std::string u = CommandLine::usage("kovrat");
    // The newlines on both sides match the heading only as a line of its own, not the word inside
    // some help text.
    const size_t diagnostics = u.find("\nDiagnostics:\n");
    ASSERT_NE(diagnostics, std::string::npos);
    for (const CommandLine::Option& o : CommandLine::options()) {
        SCOPED_TRACE(o.name);
        const std::string listed = "  " + CommandLine::synopsis(o);
        // Searching from the newline requires the entry to start its line, indented by two spaces.
        size_t at = u.find("\n" + listed);
        ASSERT_NE(at, std::string::npos);
        // Compares two truths: a diagnostic option must stand below the heading, and an option of
        // another section above it.
        EXPECT_EQ(o.section == CommandLine::Section::DIAGNOSTICS, at > diagnostics);
        EXPECT_NE(*o.help, '\0');
        // A row with a valueName needs a value, so the bare name must fail. A row without one is a
        // switch: it parses alone and by its alias, if it has one, and refuses "=1".
        if (o.valueName) {
            EXPECT_NE(CommandLine::parse({o.name}).error.find("needs a value"), std::string::npos);
        } else {
            EXPECT_TRUE(CommandLine::parse({o.name}).error.empty());
            if (o.alias) {
                EXPECT_TRUE(CommandLine::parse({o.alias}).error.empty());
            }
            EXPECT_NE(CommandLine::parse({std::string(o.name) + "=1"}).error.find("takes no value"),
                      std::string::npos);
        }
    }
    size_t start = 0;
    while (start < u.size()) {
        size_t end = u.find('\n', start);
        // Stopping here also keeps the loop finite: npos + 1 wraps to 0, which would start again
        // at the first line.
        ASSERT_NE(end, std::string::npos) << "the help ends with a newline";
        EXPECT_LE(end - start, 79u) << u.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLine, WrapsTextAtWordsWithinTheWidth) {
    struct Case {
        const char* text;
        size_t width, indent;
        const char* wrapped;
    };
    // At width 9 "one two" fits with its 7 characters, while adding "three" would make 13, so the
    // line breaks there. Every line produced gets the indent and a newline; empty text produces no
    // line at all.
    const Case cases[] = {
        {"", 20, 2, ""},
        {"one", 20, 2, "  one\n"},
        {"one two three", 9, 0, "one two\nthree\n"},
        {"one two three", 9, 2, "  one two\n  three\n"},
        // A word longer than the line stands alone rather than being cut.
        {"a extraordinarily b", 8, 0, "a\nextraordinarily\nb\n"},
        // Runs of spaces and trailing spaces make no empty words.
        {"a  b ", 10, 1, " a b\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kovrat::wrapText(c.text, c.width, c.indent), c.wrapped) << c.text;
    }
}
