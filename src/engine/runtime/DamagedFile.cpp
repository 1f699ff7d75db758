#include "engine/runtime/DamagedFile.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace kovrat {

namespace {

bool digits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
    }
    return true;
}

// "<date>-<time>" and any number of "-<counter>" after it: a name this code gave. Other files
// that happen to begin with the prefix are the player's, neither counted nor removed.
bool isDatedName(const char* rest) {
    const size_t n = std::strlen(rest);
    if (n < 15 || !digits(rest, 8) || rest[8] != '-' || !digits(rest + 9, 6)) return false;
    for (size_t at = 15; at < n; at += 4) {
        if (at + 4 > n || rest[at] != '-' || !digits(rest + at + 1, 3)) return false;
    }
    return true;
}

// The names in `dir` given by setAside from `prefix`, which sort by the time they carry.
std::vector<std::string> namesFrom(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0 &&
                isDatedName(e->d_name + prefix.size())) {
                names.push_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "settings.txt.damaged-20261224-094722", the time in UTC, so that the names of one machine
// sort by the moment whatever its time zone or daylight saving time does.
std::string stampedName(const std::string& prefix) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    char stamp[32] = "00000000-000000";
    if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return prefix + stamp;
}

// A name after `newest` (a dated name): its counter ("-001" .. "-999") one up, or "-001" added to
// it. The clock may be behind the newest name there (set back, or a name from earlier versions,
// whose stamps were local time): the new file must still sort last, or the oldest would not be the
// one let go.
std::string nameAfter(const std::string& newest) {
    const size_t n = newest.size();
    // Only a counter after the stamp ends in "-" and three digits.
    if (newest[n - 4] == '-') {
        const int counter = std::atoi(newest.c_str() + n - 3);
        if (counter < 999) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%03d", counter + 1);
            return newest.substr(0, n - 3) + suffix;
        }
    }
    return newest + "-001";
}

// The stamped name, or when that would not sort after every name there, the next after the
// newest: always last.
std::string nextName(const std::string& prefix, const std::vector<std::string>& existing) {
    const std::string stamped = stampedName(prefix);
    if (existing.empty() || stamped > existing.back()) return stamped;
    return nameAfter(existing.back());
}

}  // namespace

std::string DamagedFile::prefix(const std::string& name) {
    return name + ".damaged-";
}

int DamagedFile::setAside(const std::string& path, bool keepName, std::string& aside) {
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash + 1);
    const std::string start = prefix(path.substr(slash + 1));
    int error = EEXIST;
    // Another process may take the name first; the names are listed again each time.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        aside = dir + nextName(start, namesFrom(dir, start));
        // A second name first: the file is whole under one name or the other at every moment,
        // and a name already taken is never replaced.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            error = 0;
            if (!keepName) ::unlink(path.c_str());
            break;
        }
        error = errno;
        if (error == EEXIST) continue;
        // A file system without hard links: the file itself moves aside.
        error = ::rename(path.c_str(), aside.c_str()) == 0 ? 0 : errno;
        break;
    }
    if (error != 0) return error;
    const std::vector<std::string> names = namesFrom(dir, start);
    for (size_t i = 0; i + kKept < names.size(); ++i) ::unlink((dir + names[i]).c_str());
    return 0;
}

}  // namespace kovrat
