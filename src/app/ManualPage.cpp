// The manual page: the options, files and environment of the command line's tables, and the keys.
#include "app/ManualPage.h"

#include "app/CommandLine.h"
#include "screens/KeyBindings.h"

namespace kovrat {

namespace {
// ".TP" with a bold head, then the text as one paragraph.
void appendItem(std::string& out, const std::string& head, const std::string& text) {
    // The tag line begins with a font escape, so the guard roffText may put before a leading '.'
    // in the head prints nothing and does no harm. The closing newline lets the next request start
    // its own line.
    out += ".TP\n\\fB" + roffText(head) + "\\fR\n" + roffText(text) + "\n";
}

// Builds its own tag line instead of calling appendItem: the head already holds font changes, and
// a second pass through roffText would print their backslashes. An alias -x, a name --xyz and a
// value N give "\fB\-x\fR, \fB\-\-xyz\fR \fIN\fR".
void appendOption(std::string& out, const CommandLine::Option& o) {
    std::string head;
    if (o.alias) head = "\\fB" + roffText(o.alias) + "\\fR, ";
    head += "\\fB" + roffText(o.name) + "\\fR";
    if (o.valueName) head += " \\fI" + roffText(o.valueName) + "\\fR";
    out += ".TP\n" + head + "\n" + roffText(o.help) + "\n";
}
}  // namespace

// Takes plain text and must run once on it, since its own backslashes would be escaped again.
// "a\n.b-c" becomes "a\n\&.b\-c"; empty text stays empty.
std::string roffText(const std::string& text) {
    std::string out;
    // The first character counts as a line start because the callers often place the result there;
    // in mid-line the extra "\&" has no width.
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        lineStart = c == '\n';
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// Every piece appended ends in a newline, because roff knows a request such as .SH only at the
// start of a line.
std::string manualPage(const std::string& date, const std::string& resourceDir) {
    using Section = CommandLine::Section;
    std::string out;
    out += ".\\\" Made by kovrat_manpage from the program's option tables; edit those instead.\n";
    // These values stand inside quoted arguments and roffText leaves '"' as it is, so neither may
    // contain one.
    out += ".TH KOVRAT 6 \"" + roffText(date) + "\" \"" + roffText(CommandLine::versionText()) +
           "\" \"Games\"\n";
    // Paths and option names read better unbroken and not stretched across the line.
    out += ".nh\n.ad l\n";
    out += ".SH NAME\nkovrat \\- " + roffText(kGameSummary) + "\n";
    out += ".SH SYNOPSIS\n.B kovrat\n.RI [ options ]\n";
    out += ".SH DESCRIPTION\n" +
           roffText(
               "Kovrat is a puzzle game for one player on a 9 x 9 board. Balls of eight "
               "colours appear on the board; pick a ball and send it to a free cell along "
               "the shortest free route. Five or more balls of one colour in a row, a column "
               "or a diagonal are removed and score. A move that removes nothing lets the "
               "three announced balls grow in and announces three more. The game ends when "
               "the board is full.") +
           "\n.PP\n" +
           roffText(
               "Around the board: the score and the best score, a clock, one-step undo, "
               "three ball skins, a stored game that can be resumed, a table of the best "
               "games with statistics, a game of the day dealt alike for every player, "
               "and sound.") +
           "\n";
    out += ".SH OPTIONS\n";
    for (const CommandLine::Option& o : CommandLine::options()) {
        // One pass for each section keeps the table's order within it; an option of neither
        // section would not be printed.
        if (o.section == Section::OPTIONS) appendOption(out, o);
    }
    out += ".SS Diagnostics\n";
    for (const CommandLine::Option& o : CommandLine::options()) {
        if (o.section == Section::DIAGNOSTICS) appendOption(out, o);
    }
    out += ".SH CONTROLS\n" + roffText(CommandLine::controls()) + "\n";
    // The keys from the game's own table, as its help shows them.
    for (KeyContext context : {KeyContext::PLAY, KeyContext::BUTTONS, KeyContext::SCORES}) {
        // The heading is written even when no key belongs to the context, and a context must be in
        // the list above to appear.
        out += std::string(".SS Keys ") + keyContextName(context) + "\n";
        for (const KeyBinding& b : keyBindings()) {
            if (b.context == context) appendItem(out, b.keys, b.action);
        }
    }
    out += ".SH FILES\n" +
           roffText(
               "The game keeps its files in its data directory, $XDG_DATA_HOME/kovrat/ "
               "(by default ~/.local/share/kovrat/), or in the folder given with "
               "--data-dir:") +
           "\n";
    for (const CommandLine::Entry& e : CommandLine::files()) appendItem(out, e.name, e.text);
    // The slash is added here, so resourceDir comes without one: "/a/b" is shown as "/a/b/".
    appendItem(out, resourceDir + "/",
               "The pictures, sounds, font and particle systems the game loads, unless "
               "--resources names another folder.");
    out += ".SH ENVIRONMENT\n";
    for (const CommandLine::Entry& e : CommandLine::environment()) appendItem(out, e.name, e.text);
    out += ".SH EXIT STATUS\n";
    // The statuses are written out by hand, not read from a table, so a change to what runDesktop
    // returns has to be repeated here.
    appendItem(out, "0", "The game was left normally, or --help, --version or --scores was shown.");
    appendItem(out, "1",
               "No window could be opened, the resources were not found, or --scores could not "
               "write its output.");
    appendItem(out, "2", "The options could not be used.");
    return out;
}

}  // namespace kovrat
