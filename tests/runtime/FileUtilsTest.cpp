// Resource look-up under roots, whole-file reads, the default roots, and the writable directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "TestFiles.h"
#include "engine/runtime/FileUtils.h"

using kovrat::FileUtils;
using kovrat_test::EnvOverride;
using kovrat_test::LogCapture;
using kovrat_test::readFile;
using kovrat_test::ScratchDir;
using kovrat_test::writeFile;

namespace {

// Exercises FileUtils against real files in a scratch folder: finding names under the resource
// roots, reading files whole, choosing default folders and creating the writable one. The fixture
// builds two roots that share one file name and puts another file beside them, so that search
// order and attempts to leave the roots both show in the result. Tests of the defaults call static
// functions with a made-up program path or changed environment variables and need no fixture. The
// roots and the writable path live in a shared instance, so they are cleared after each fixture
// test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(dir / "outside.png", "outside");
        writeFile(dir / "first/a.png", "first a");
        writeFile(dir / "first/sub/b.png", "first b");
        writeFile(dir / "second/a.png", "second a");
        writeFile(dir / "second/only.png", "second only");
        // One root is given without a trailing slash and one with it, so look-ups are tried with
        // both spellings.
        fu->setResourceRoots({dir / "first", dir / "second/"});
    }
    void TearDown() override {
        fu->setResourceRoots({});
        fu->setWritablePath("");
    }

    ScratchDir dir;
    FileUtils* fu = FileUtils::getInstance();
};

// The empty root is dropped rather than kept as \"/\", which would have opened the whole file
// system to relative names.
TEST_F(FileUtilsTest, RootsAreKeptWithOneTrailingSlash) {
    fu->setResourceRoots({dir / "first", dir / "second/", ""});
    std::vector<std::string> expected{dir / "first/", dir / "second/"};
    EXPECT_EQ(fu->getResourceRoots(), expected);
}

// Dots are worked out before the search, and a name that climbs above its root at any point fails,
// even if it would come back in. For \"sub/../../only.png\" the first \"..\" cancels \"sub\" and
// the second leaves the root, so the result is empty. Clamping at the root instead would have
// found only.png in the second folder.
TEST_F(FileUtilsTest, NamesResolveInRootOrderAndNeverLeaveTheRoots) {
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"a.png", dir / "first/a.png"},  // both roots have it: the first wins
        {"only.png", dir / "second/only.png"},
        {"sub/b.png", dir / "first/sub/b.png"},
        {"./sub//b.png", dir / "first/sub/b.png"},
        {"sub/../a.png", dir / "first/a.png"},
        {"missing.png", ""},
        {"sub", ""},  // a folder is not a resource file
        {"", ""},
        {".", ""},
        {"../outside.png", ""},
        {"sub/../../outside.png", ""},
        {"../first/a.png", ""},
        {"../a.png", ""},  // climbing must not be clamped to the root
        {"sub/../../only.png", ""},
        {"sub/../../second/only.png", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fu->fullPathForFilename(c.name), c.expected) << c.name;
}

// An absolute path skips the roots and comes back unchanged, dots included, but it must still name
// an existing file: a missing one or a folder gives an empty string.
TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsGiven) {
    std::string outside = dir / "outside.png";
    EXPECT_EQ(fu->fullPathForFilename(outside), outside);
    std::string unnormalised = dir / "first/../outside.png";
    EXPECT_EQ(fu->fullPathForFilename(unnormalised), unnormalised);
    EXPECT_EQ(fu->fullPathForFilename(dir / "nothing.png"), "");
    EXPECT_EQ(fu->fullPathForFilename(dir.path()), "");
}

TEST_F(FileUtilsTest, WithoutRootsNothingRelativeIsFound) {
    fu->setResourceRoots({});
    EXPECT_EQ(fu->fullPathForFilename("a.png"), "");
}

TEST_F(FileUtilsTest, FileContentsComeWholeIncludingZeroBytes) {
    // The length is spelled out because the fifth byte is zero, and building the string from the
    // bare literal would stop there after four bytes.
    std::string binary("\x89PNG\0\r\n\x1a\n", 9);
    binary += std::string(200000, 'x');  // longer than one read
    writeFile(dir / "second/blob.bin", binary);
    EXPECT_EQ(fu->getStringFromFile("blob.bin"), binary);
    EXPECT_EQ(fu->getStringFromFile(dir / "outside.png"), "outside");
    EXPECT_EQ(fu->getStringFromFile("missing.png"), "");
    EXPECT_EQ(fu->getStringFromFile("../outside.png"), "");
}

// The limit is inclusive: the seven bytes of \"outside\" pass with a limit of 7 and fail with
// EFBIG at 6. A folder or FIFO has its own error code, kNotRegularFile, apart from the errno
// values.
TEST_F(FileUtilsTest, AWholeFileIsReadUnlessLargerThanTheLimit) {
    struct Case {
        std::string path;
        size_t maxBytes;
        int error;
        std::string contents;
    } cases[] = {
        {dir / "outside.png", SIZE_MAX, 0, "outside"},
        {dir / "outside.png", 7, 0, "outside"},
        {dir / "outside.png", 6, EFBIG, ""},
        {dir / "nothing.png", SIZE_MAX, ENOENT, ""},
        {dir / "first", SIZE_MAX, FileUtils::kNotRegularFile, ""},
        {dir / "fifo", SIZE_MAX, FileUtils::kNotRegularFile, ""},  // refused, not waited on
    };
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const Case& c : cases) {
        // Starting with old text shows that a failed read empties the output as well, so a caller
        // can't mistake earlier contents for the file's.
        std::string out = "left over";
        EXPECT_EQ(FileUtils::readWholeFile(c.path, out, c.maxBytes), c.error)
            << c.path << " " << c.maxBytes;
        EXPECT_EQ(out, c.contents) << c.path << " " << c.maxBytes;
    }
}

TEST_F(FileUtilsTest, IsFileExistIsTrueForFilesOnly) {
    EXPECT_TRUE(fu->isFileExist(dir / "outside.png"));
    EXPECT_FALSE(fu->isFileExist(dir / "first"));
    EXPECT_FALSE(fu->isFileExist(dir / "nothing"));
    EXPECT_FALSE(fu->isFileExist(""));
}

TEST(FileUtilsDefaults, ResourceRootsNextToTheProgramComeFirstWhenTheyExist) {
    ScratchDir dir;
    std::string exe = dir / "prefix/bin/kovrat";
    // The machine running the test may have resource folders of its own, so this list, taken
    // before the prefix exists, is the baseline for the second one.
    std::vector<std::string> without = FileUtils::defaultResourceRoots(exe);
    for (const std::string& root : without) {
        // A search with rfind from position 0 can match only at the start, so npos means the root
        // does not lie in the scratch folder.
        EXPECT_EQ(root.rfind(dir.path(), 0), std::string::npos) << root;
        EXPECT_TRUE(std::filesystem::is_directory(root)) << root;
        EXPECT_EQ(root.back(), '/');
    }

    std::filesystem::create_directories(dir / "prefix/bin/resources");
    // The installed resources as the build placed them relative to the program.
    std::string installed = dir / "prefix/bin/" KOVRAT_RESOURCES_FROM_PROGRAM "/";
    std::filesystem::create_directories(installed);
    std::vector<std::string> with = FileUtils::defaultResourceRoots(exe);
    // Exactly two roots are added, both in front, and the baseline follows in its old order.
    ASSERT_EQ(with.size(), without.size() + 2);
    EXPECT_EQ(with[0], dir / "prefix/bin/resources/");
    EXPECT_EQ(with[1], installed);
    EXPECT_EQ(std::vector<std::string>(with.begin() + 2, with.end()), without);
}

// The link and its target are one folder under two names. The spelling found first,
// bin/resources/, stays in the list and the installed spelling is left out.
TEST(FileUtilsDefaults, AFolderReachableTwiceIsSearchedOnce) {
    ScratchDir dir;
    const std::string installed = dir / "bin/" KOVRAT_RESOURCES_FROM_PROGRAM "/";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directory_symlink(installed, dir / "bin/resources");
    std::vector<std::string> roots = FileUtils::defaultResourceRoots(dir / "bin/kovrat");
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0], dir / "bin/resources/");
    for (size_t i = 1; i < roots.size(); ++i) EXPECT_NE(roots[i], installed);
}

// XDG_DATA_HOME counts only when it is an absolute path; empty or relative values are treated as
// unset and HOME takes over. With neither usable the result is empty, not a path relative to the
// working directory.
TEST(FileUtilsDefaults, WritablePathFollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/kovrat/"},
        {"/xdg/data/", "/home/u", "/xdg/data/kovrat/"},
        {"", "/home/u", "/home/u/.local/share/kovrat/"},
        {"relative/data", "/home/u", "/home/u/.local/share/kovrat/"},
        {std::nullopt, "/home/u/", "/home/u/.local/share/kovrat/"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(FileUtils::defaultWritablePath(), c.expected)
            << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

// Asking for the path is what creates the folder. Parents made on the way, such as data/a, get
// mode 0700 too, so that no level of the new path is open to other users.
TEST_F(FileUtilsTest, WritablePathIsCreatedPrivateOnFirstUse) {
    for (const std::string& given : {dir / "data/a/b", dir / "data2/"}) {
        fu->setWritablePath(given);
        std::string expected = given.back() == '/' ? given : given + "/";
        EXPECT_EQ(fu->getWritablePath(), expected);
        struct stat st;
        ASSERT_EQ(stat(expected.c_str(), &st), 0) << expected;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << expected;
    }
    struct stat parent;
    ASSERT_EQ(stat((dir / "data/a").c_str(), &parent), 0);
    EXPECT_EQ(parent.st_mode & 0777, 0700u);
}

TEST_F(FileUtilsTest, AnExistingWritableFolderKeepsItsMode) {
    std::filesystem::create_directories(dir / "shared");
    // The mode is set explicitly because the one from create_directories depends on the umask of
    // the process.
    chmod((dir / "shared").c_str(), 0755);
    fu->setWritablePath(dir / "shared");
    EXPECT_EQ(fu->getWritablePath(), dir / "shared/");
    struct stat st;
    ASSERT_EQ(stat((dir / "shared").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(FileUtilsTest, DefaultWritablePathIsUsedWhenNoneIsSet) {
    EnvOverride xdg("XDG_DATA_HOME", dir / "xdg");
    // An empty path means that none is set, so the default is worked out from the environment at
    // the next request.
    fu->setWritablePath("");
    EXPECT_EQ(fu->getWritablePath(), dir / "xdg/kovrat/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/kovrat"));
}

TEST_F(FileUtilsTest, AWritablePathThatCannotBeCreatedIsEmptyAndLoggedOnce) {
    LogCapture log;
    fu->setWritablePath(dir / "outside.png/data");  // under a regular file
    // Both calls fail, yet the log below holds one line: a repeated failure for the same path is
    // not reported again.
    EXPECT_EQ(fu->getWritablePath(), "");
    EXPECT_EQ(fu->getWritablePath(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(dir / "outside.png/data/"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(readFile(dir / "outside.png"), "outside");

    // Once the obstacle is gone, the next call succeeds.
    std::filesystem::remove(dir / "outside.png");
    EXPECT_EQ(fu->getWritablePath(), dir / "outside.png/data/");
}

}  // namespace
