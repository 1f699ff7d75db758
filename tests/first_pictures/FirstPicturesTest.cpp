// SDL learns once a process what the processor can do, on the first question any thread asks. The
// game's first pictures are decoded on two workers at once; were they the first to ask, SDL could
// keep a wrong answer (no SSE2), and every sound that needs converting (all of the game's: they are
// mono, the device stereo) would fail to load for the rest of the run. The race is short and only
// a fresh process can show it, so fresh copies are started one after another.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// Were the answer not settled first, about one copy in a hundred would lose its sounds here; four
// hundred copies show that nearly always.
constexpr int kCopies = 400;

struct ChildRun {
    int status = -1;
    std::string printed;
};

ChildRun runChild(const std::array<std::string, 3>& pictures) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(KOVRAT_FIRST_PICTURES_CHILD, KOVRAT_FIRST_PICTURES_CHILD, pictures[0].c_str(),
              pictures[1].c_str(), pictures[2].c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    ChildRun run;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.printed.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

}  // namespace

TEST(FirstPictures, ACopyThatDecodesPicturesFirstCanStillConvertItsSounds) {
    const std::string skin = std::string(KOVRAT_SOURCE_RESOURCES) + "/res/skin2/";
    const std::array<std::string, 3> pictures = {skin + "1-hd@2x.png", skin + "2-hd@2x.png",
                                                 skin + "4-hd.png"};
    int failed = 0;
    std::string firstReason;
    for (int i = 0; i < kCopies; ++i) {
        const ChildRun run = runChild(pictures);
        ASSERT_NE(run.status, 2) << run.printed;
        ASSERT_NE(run.status, -1) << "the copy did not end by itself: " << run.printed;
        if (run.status != 0) {
            if (failed++ == 0) firstReason = run.printed;
        }
    }
    EXPECT_EQ(failed, 0) << failed << " of " << kCopies
                         << " copies could not convert a sound; the first said: " << firstReason;
}
