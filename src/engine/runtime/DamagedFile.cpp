#include "engine/runtime/DamagedFile.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace kovrat {

namespace {

// The names in `dir` that begin with `prefix`, which sort by the time they carry.
std::vector<std::string> namesFrom(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) {
                names.push_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "settings.txt.damaged-20261224-094722", or with "-001", "-002"... when that second already has
// one: always after every name there, so the newest sorts last. Empty when this attempt's name
// would not.
std::string datedName(const std::string& prefix, const std::vector<std::string>& existing,
                      int attempt) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = prefix + stamp;
    if (attempt > 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d", attempt);
        name += suffix;
    }
    return existing.empty() || name > existing.back() ? name : std::string();
}

}  // namespace

std::string DamagedFile::prefix(const std::string& name) {
    return name + ".damaged-";
}

int DamagedFile::setAside(const std::string& path, bool keepName, std::string& aside) {
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash + 1);
    const std::string start = prefix(path.substr(slash + 1));
    const std::vector<std::string> existing = namesFrom(dir, start);
    int error = EEXIST;
    for (int attempt = 0; attempt < 1000 && error == EEXIST; ++attempt) {
        const std::string name = datedName(start, existing, attempt);
        if (name.empty()) continue;
        aside = dir + name;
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
