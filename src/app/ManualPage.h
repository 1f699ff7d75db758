// The manual page kovrat(6), in roff, made from the tables that --help prints, so that the two
// cannot disagree.
#pragma once

#include <string>

namespace kovrat {

// `date` goes in the page's footer (the release date, so that the page is the same on every
// build); `resourceDir` is the folder the installed game loads its pictures and sounds from.
std::string manualPage(const std::string& date, const std::string& resourceDir);

// Text that roff shows as it is: every '-' a real hyphen-minus, backslashes printed, and a line
// that would start with a control character ('.' or '\'') guarded.
std::string roffText(const std::string& text);

}  // namespace kovrat
