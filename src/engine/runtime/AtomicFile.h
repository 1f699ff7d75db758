// Whole-file replacement that a crash cannot tear: the new contents go to a private temporary
// file beside the old one, reach the disk, and only then take the old file's name.
#pragma once

#include <functional>
#include <string>

namespace kovrat {

class AtomicFile {
public:
    // Replaces the file at `path` with `data`. 0 on success; otherwise the errno of the step
    // that failed, whose name ("create", "write", "sync", "close", "rename") goes to `step`.
    // The temporary file has a name of its own ("<name>.tmp-XXXXXX"), is created exclusively,
    // never through a symbolic link, with mode 0600, and is removed when the replacement fails.
    // Without Sync::ToDisk the new contents are not waited for to reach the disk (no "sync"
    // step): a reader still never sees half a file, but a power cut may take the replacement
    // back. For files that are made again anyway (a shared picture), written where a thread
    // must not wait for the disk.
    enum class Sync { ToDisk, No };
    static int replace(const std::string& path, const std::string& data, const char*& step,
                       Sync sync = Sync::ToDisk);

    // Removes the temporary files a crashed replacement of `path` may have left (also the
    // "<name>.tmp" of older versions). Only safe while no other process writes the same file.
    static void removeStaleTemporaries(const std::string& path);

    // For tests: called before each step of every replacement with the file's path and new
    // contents, on the thread that replaces; a non-zero result makes that step fail with that
    // errno. An empty function removes the hook.
    using StepHook =
        std::function<int(const char* step, const std::string& path, const std::string& data)>;
    static void setStepHook(StepHook hook);

    // Called after each replacement that succeeded, with the file's path, on the thread that
    // replaced: the browser build copies the data folder to the page's lasting storage then.
    using DoneHook = std::function<void(const std::string& path)>;
    static void setDoneHook(DoneHook hook);
};

}  // namespace kovrat
