// Whole-file saves: through a temporary file where the folder allows it, in place where it does
// not or where a rename would cut links or change the owner, and never half-written.
#include "model/file_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/ordinary_user.h"
#include "support/wav_builder.h"

namespace {

// The tests expect an existing file to keep its own mode, so the 0644 given here is not meant to
// reach a file that is already there.
bool Save(const std::string& path, const std::string& text) { return SaveWholeFile(path, text.data(), text.size(), 0644); }

std::string Text(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void Put(const std::string& path, const std::string& text) { WriteFileBytes(path, {text.begin(), text.end()}); }

struct stat Stat(const std::string& path)
{
    // Zeroed first, so that after a failed stat, which is reported without ending the test, the
    // caller compares against zeros and not leftover memory. stat follows links; the checks on a
    // link itself call lstat.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(FileSave, NewAndReplacedFilesInAWritableFolder)
{
    TempDir dir;
    const std::string path = dir.file("a.sbp");
    ASSERT_TRUE(Save(path, "first"));
    EXPECT_EQ(Text(path), "first");
    // Any mode other than the 0644 that Save passes would do: it lets the check below tell a mode
    // that was kept from one that was set anew.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Save(path, "second, longer"));
    EXPECT_EQ(Text(path), "second, longer");
    EXPECT_EQ(Stat(path).st_mode & 07777, 0640u);
    // Shorter than the 14 bytes it replaces. A rewrite that did not drop the old tail would read
    // "2ndond, longer".
    ASSERT_TRUE(Save(path, "2nd"));
    EXPECT_EQ(Text(path), "2nd");

    // A symbolic link is saved through and stays a link.
    ASSERT_EQ(::symlink(path.c_str(), dir.file("link.sbp").c_str()), 0);
    ASSERT_TRUE(Save(dir.file("link.sbp"), "through the link"));
    EXPECT_EQ(Text(path), "through the link");
    struct stat link_info {};
    ASSERT_EQ(::lstat(dir.file("link.sbp").c_str(), &link_info), 0);
    EXPECT_TRUE(S_ISLNK(link_info.st_mode));

    // Cleared so that the ENOENT below can only come from this save.
    errno = 0;
    EXPECT_FALSE(Save(dir.file("no folder/a.sbp"), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Save(dir.path(), "x"));
}

TEST(FileSave, AHardLinkSurvivesAndBothNamesShowTheNewBytes)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    Put(path, "old bytes, rather long");
    ASSERT_EQ(::link(path.c_str(), dir.file("b.ini").c_str()), 0);
    // Renaming a new file over the path would give it another inode and leave b.ini with the old
    // bytes. The same inode afterwards shows that the file itself was rewritten.
    const ino_t inode = Stat(path).st_ino;
    ASSERT_TRUE(Save(path, "new"));
    EXPECT_EQ(Text(path), "new");
    EXPECT_EQ(Text(dir.file("b.ini")), "new");
    EXPECT_EQ(Stat(path).st_ino, inode);
    EXPECT_EQ(Stat(path).st_nlink, 2u);
}

TEST(FileSave, AFailedRewriteInPlaceLeavesTheOldBytes)
{
    TempDir dir;
    const std::string path = dir.file("a.sbp");
    // The sizes matter: 3000 old bytes lie below the limit of 8192 and the 20000 new ones above
    // it. A plain overwrite would have replaced all the old bytes before the limit stopped it.
    const std::string old_bytes(3000, 'o');
    Put(path, old_bytes);
    ASSERT_EQ(::link(path.c_str(), dir.file("b.sbp").c_str()), 0);  // so it is rewritten in place
    // A file size limit stops the write part-way, as a full disc would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because a process without privileges cannot raise a hard limit
    // again, and it would hold for the tests that follow. SIGXFSZ kills by default; ignored, it
    // lets the write fail with EFBIG. _exit runs no destructors, so the child's copy of dir is not
    // torn down while the parent still uses the folder.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {8192, 8192};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        const std::string new_bytes(20000, 'n');
        errno = 0;
        const bool saved = SaveWholeFile(path, new_bytes.data(), new_bytes.size(), 0644);
        ::_exit(!saved && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means the save failed with EFBIG, 1 that it succeeded or failed otherwise, 2 that the
    // limit could not be set.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Text(path), old_bytes);
    EXPECT_EQ(Stat(path).st_nlink, 2u);
}

TEST(FileSave, AFileTheUserMayWriteInAFolderTheyMayNot)
{
    TempDir dir;
    const std::string folder = dir.file("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string writable = folder + "/open.sbp";
    const std::string locked = folder + "/locked.sbp";
    Put(writable, "old and longer");
    Put(locked, "locked");
    // 0666 lets others write the file and 0644 only read it. The folder's 0755 lets them reach
    // both but create nothing, so no temporary file can be made beside them.
    OpenToOthers(writable, 0666);
    OpenToOthers(locked, 0644);
    OpenToOthers(folder, 0755);
    // The number returned tells which of the three saves went wrong; a negative result is kept for
    // a run that could not take place.
    const int result = RunAsOrdinaryUser([&] {
        if (!Save(writable, "new")) return 1;
        if (Save(locked, "x") || errno != EACCES) return 2;
        // There is no file here to fall back on rewriting, so the refusal to create one is final.
        if (Save(folder + "/fresh.sbp", "x") || errno != EACCES) return 3;
        return 0;
    });
    if (result < 0) GTEST_SKIP() << "no ordinary user to run as, or the temp folder is closed to them";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Text(writable), "new");
    EXPECT_EQ(Stat(writable).st_mode & 07777, 0666u);
    EXPECT_EQ(Text(locked), "locked");
}

// Pieces are written in the order given; a producer that fails part-way leaves the old file, both
// through a temporary file and in place (a second hard link).
TEST(FileSave, InPiecesFrontToBackOrNotAtAll)
{
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "through a temporary file");
        TempDir dir;
        const std::string path = dir.file("a.sbp");
        Put(path, "old bytes");
        if (in_place) {
            ASSERT_EQ(::link(path.c_str(), dir.file("b.sbp").c_str()), 0);
        }
        const std::vector<std::string> pieces = {"one ", std::string(70000, 'x'), " three"};
        // The failing run must come first, while the file still holds "old bytes". With 2 the
        // producer stops after 70004 bytes have been handed over; 99 is never reached, since the
        // fourth call ends the data with a null piece.
        for (const size_t fail_at : {size_t(2), size_t(99)}) {
            size_t next = 0;
            const bool saved = SaveWholeFileInPieces(
                path,
                [&](const void** piece, size_t* length) {
                    if (next == fail_at) return false;
                    const size_t i = next++;
                    *piece = i < pieces.size() ? pieces[i].data() : nullptr;
                    *length = i < pieces.size() ? pieces[i].size() : 0;
                    return true;
                },
                0644);
            EXPECT_EQ(saved, fail_at == 99);
            EXPECT_EQ(Text(path), saved ? pieces[0] + pieces[1] + pieces[2] : "old bytes");
        }
        EXPECT_EQ(Stat(path).st_nlink, in_place ? 2u : 1u);
    }
}

TEST(FileSave, AFileOfAnotherOwnerKeepsItsOwnerAndMode)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user can save another user's file";
    TempDir dir;
    const std::string path = dir.file("theirs.ini");
    Put(path, "theirs");
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // Differs from the 0644 passed by Save, so a mode taken from the argument would show.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(Save(path, "rewritten"));
    EXPECT_EQ(Text(path), "rewritten");
    EXPECT_EQ(Stat(path).st_uid, 65534u);
    EXPECT_EQ(Stat(path).st_mode & 07777, 0604u);
}

}  // namespace

namespace {

// A link whose file does not exist yet is written through, as a live link is: the link stays.
TEST(FileSave, ALinkIsWrittenThroughAlsoWhenItDangles)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    // The target is relative to the link's own folder, not to the working directory. chain.sbp
    // leads to dangling.sbp and that to real/song.sbp, of which only the folder exists so far.
    ASSERT_EQ(::symlink("real/song.sbp", dir.file("dangling.sbp").c_str()), 0);
    ASSERT_EQ(::symlink("dangling.sbp", dir.file("chain.sbp").c_str()), 0);
    ASSERT_TRUE(Save(dir.file("chain.sbp"), "first"));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("dangling.sbp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(dir.file("chain.sbp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Text(dir.file("real/song.sbp")), "first");
    ASSERT_TRUE(Save(dir.file("dangling.sbp"), "second"));
    EXPECT_EQ(Text(dir.file("real/song.sbp")), "second");
}

// A save killed on the way (kill -9) leaves its temporary; the next save there removes those of
// processes that are gone, and no other file.
TEST(FileSave, TemporariesOfDeadProcessesGoAtTheNextSave)
{
    TempDir dir;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child remains as a zombie and its process number still
    // counts as in use.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = ".sonabind-" + std::to_string(child) + "-0.tmp";
    // The parent of the test process is still running, so this name carries the number of a live
    // process.
    const std::string live = ".sonabind-" + std::to_string(getppid()) + "-3.tmp";
    // Has the same start and ending but no process number, so it must be left alone.
    const std::string other = ".sonabind-notes.tmp";
    for (const std::string& name : {dead, live, other}) Put(dir.file(name), "left");
    ASSERT_TRUE(Save(dir.file("song.sbp"), "saved"));
    struct stat st {};
    EXPECT_NE(::stat(dir.file(dead).c_str(), &st), 0);
    EXPECT_EQ(::stat(dir.file(live).c_str(), &st), 0);
    EXPECT_EQ(::stat(dir.file(other).c_str(), &st), 0);
    EXPECT_EQ(Text(dir.file("song.sbp")), "saved");
}

}  // namespace
