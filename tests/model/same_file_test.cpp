// Two paths name one file only when the file system says so.
#include "model/same_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/wav_builder.h"

// Take.wav and take.wav hold the same bytes, so neither equal content nor a name compared without
// regard to case may count as identity. The temporary folder must lie on a file system that tells
// letter case apart.
TEST(SameFile, IdentityNotSpelling)
{
    TempDir dir;
    WriteFileBytes(dir.file("Take.wav"), {1, 2, 3});
    WriteFileBytes(dir.file("take.wav"), {1, 2, 3});
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::link(dir.file("Take.wav").c_str(), dir.file("hard.wav").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("Take.wav").c_str(), dir.file("soft.wav").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("folder-link").c_str()), 0);
    const std::string take = dir.file("Take.wav");
    const struct {
        const char* label;
        std::string other;
        bool same;
    } cases[] = {
        {"the path itself", take, true},
        {"with ./ and ../ in it", dir.path() + "/./sub/../Take.wav", true},
        {"a hard link", dir.file("hard.wav"), true},
        {"a symbolic link", dir.file("soft.wav"), true},
        {"through a linked folder", dir.file("folder-link/Take.wav"), true},
        {"another file differing only in letter case", dir.file("take.wav"), false},
        {"the same name spelt in capitals, not there", dir.file("TAKE.WAV"), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsSameFile(take, c.other), c.same);
        // Asked both ways round, so a missing or empty path gives the same answer in either
        // argument.
        EXPECT_EQ(IsSameFile(c.other, take), c.same);
    }
}

// new.wav is never created, so there is no file identity to compare and the answer must come from
// the resolved folders.
TEST(SameFile, PathsOfFilesNotYetThereCompareResolved)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.file("sub").c_str(), dir.file("link").c_str()), 0);
    EXPECT_TRUE(IsSameFile(dir.file("sub/new.wav"), dir.file("link/new.wav")));
    // The folder x does not exist either, yet x/.. has to cancel out.
    EXPECT_TRUE(IsSameFile(dir.file("sub/new.wav"), dir.path() + "/sub/./x/../new.wav"));
    EXPECT_FALSE(IsSameFile(dir.file("sub/new.wav"), dir.file("sub/New.wav")));

    // getcwd allocates the buffer here, hence the free at the end. The current folder belongs to
    // the whole process, so it is put back for later tests.
    char* here = ::getcwd(nullptr, 0);
    ASSERT_NE(here, nullptr);
    ASSERT_EQ(::chdir(dir.file("sub").c_str()), 0);
    EXPECT_TRUE(IsSameFile("new.wav", dir.file("sub/new.wav")));
    EXPECT_EQ(::chdir(here), 0);
    ::free(here);
}
