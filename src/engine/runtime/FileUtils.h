// Finding files: resources by name under the resource roots, and the writable directory where the
// game keeps its settings and pictures.
#pragma once

#include <string>
#include <vector>

namespace kovrat {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folders searched in order for a resource name such as "res/bg.png".
    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getResourceRoots() const { return roots_; }
    // Roots a program uses when none is given: next to the executable, the source tree's
    // resources/ folder, then the installed share/kovrat folder.
    static std::vector<std::string> defaultResourceRoots(const std::string& executablePath);

    // Full path of a resource, or the empty text when no root has it. An absolute path that
    // exists is returned as it is.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& fullPath) const;
    // Whole contents of a resource or file; empty when it cannot be read.
    std::string getStringFromFile(const std::string& name) const;

    // The writable directory, always ending with '/'; created on first use. Empty when it cannot
    // be created.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& directory);
    // $XDG_DATA_HOME/kovrat, else $HOME/.local/share/kovrat.
    static std::string defaultWritablePath();

private:
    std::vector<std::string> roots_;
    mutable std::string writable_;
    mutable bool writableChecked_ = false;
};

}  // namespace kovrat
