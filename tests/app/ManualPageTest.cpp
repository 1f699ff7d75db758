// The manual page made from the option tables.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/ManualPage.h"
#include "screens/KeyBindings.h"

using kovrat::CommandLine;

// Holds the manual page to the tables the program itself uses. roffText is first checked alone
// with fixed pairs; after that the page test uses it to build the text expected for each option,
// file, environment entry and key. A row missing from the page therefore fails here without a
// second list to maintain.
TEST(ManualPage, RoffTextShowsEveryCharacterAsItIs) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain words", "plain words"},
        {"--data-dir", "\\-\\-data\\-dir"},
        {"C:\\games", "C:\\egames"},
        // A control character only counts at the start of a line.
        {".hidden", "\\&.hidden"},
        {"'quoted", "\\&'quoted"},
        {"a.b 'c'", "a.b 'c'"},
        {"one\n.two", "one\n\\&.two"},
    };
    for (const auto& [text, roff] : cases) EXPECT_EQ(kovrat::roffText(text), roff) << text;
}

TEST(ManualPage, ListsWhatTheHelpLists) {
    const std::string page = kovrat::manualPage("2026-12-24", "/usr/share/games/kovrat");
    EXPECT_EQ(page.find(".TH KOVRAT 6 \"2026\\-12\\-24\" \"" +
                        kovrat::roffText(CommandLine::versionText()) + "\""),
              page.find(".TH "));
    for (const CommandLine::Option& o : CommandLine::options()) {
        SCOPED_TRACE(o.name);
        // The name is set in bold and the value's name in italics, each ending with a return to
        // the roman font; the help must follow on the very next line.
        std::string head = "\\fB" + kovrat::roffText(o.name) + "\\fR";
        if (o.valueName) head += " \\fI" + kovrat::roffText(o.valueName) + "\\fR";
        EXPECT_NE(page.find(head + "\n" + kovrat::roffText(o.help) + "\n"), std::string::npos);
    }
    // Both tables share the Entry type and the same layout: a .TP request, the bold name, then the
    // text.
    for (const auto* entries : {&CommandLine::files(), &CommandLine::environment()}) {
        for (const CommandLine::Entry& e : *entries) {
            EXPECT_NE(page.find(".TP\n\\fB" + kovrat::roffText(e.name) + "\\fR\n" +
                                kovrat::roffText(e.text) + "\n"),
                      std::string::npos)
                << e.name;
        }
    }
    // The directory was passed without a final slash; the page shows it with one.
    EXPECT_NE(page.find("\\fB/usr/share/games/kovrat/\\fR"), std::string::npos);
    EXPECT_NE(page.find(".SH CONTROLS\n"), std::string::npos);
    // The keys, from the game's own table.
    for (const KeyBinding& b : keyBindings()) {
        EXPECT_NE(page.find(".TP\n\\fB" + kovrat::roffText(b.keys) + "\\fR\n" +
                            kovrat::roffText(b.action) + "\n"),
                  std::string::npos)
            << b.keys;
    }
    // Every line is a request, a comment or text that cannot be taken for one.
    size_t start = 0;
    while (start < page.size()) {
        size_t end = page.find('\n', start);
        // A last line without a newline ends the test here; otherwise start would wrap to 0 and
        // the loop never finish.
        ASSERT_NE(end, std::string::npos);
        std::string line = page.substr(start, end - start);
        // With position 0, rfind looks only at the start of the line, so an apostrophe further in
        // is allowed.
        EXPECT_NE(line.rfind("'", 0), 0u) << line;
        start = end + 1;
    }
}
