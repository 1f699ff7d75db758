// Setting a damaged file aside: it stays on disk under a dated name of its own, for the player
// or a bug report, and only the newest few of those are kept.
#pragma once

#include <cstddef>
#include <string>

namespace kovrat {

class DamagedFile {
public:
    // How many files set aside from one name stay; older ones are removed.
    static constexpr size_t kKept = 5;

    // "<name>.damaged-": the names the files set aside from `name` begin with.
    static std::string prefix(const std::string& name);

    // Gives the file at `path` the name "<name>.damaged-<date>-<time>" (UTC) and removes all but
    // the newest kKept files set aside from that name. The new name always sorts after those
    // already there: when the stamp would not (the same second, a clock set back, older names
    // in local time), it is the newest name with a counter after it ("-001", "-002"...). With
    // `keepName` the file keeps its own name too (a second link), so that what was salvaged can
    // replace it there; without, it leaves that name. 0 with the new path in `aside`, or the
    // errno of the failure.
    static int setAside(const std::string& path, bool keepName, std::string& aside);
};

}  // namespace kovrat
