// Recovery copies: where they go, that each program keeps to its own, and what a later start may
// take of the copies left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "model/track_data.h"
#include "model/view_scale.h"
#include "project/project_file.h"
#include "project/recovery_store.h"
#include "support/wav_builder.h"

namespace {

// Checks RECOVERY_STORE against real files in a temporary folder, and the folder rule against
// plain strings. The usual course is that one store writes a copy of a small model, is destroyed
// without removing it, as when a program dies, and another store on the same folder then takes
// what is left. Contents are judged by comparing bytes with a project file written from the same
// model, so the order of model changes, writes and comparisons matters.
bool Exists(const std::string& path)
{
    struct stat info;
    // Any failure of stat counts as absent, not only a missing file.
    return stat(path.c_str(), &info) == 0;
}

class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.AddTrack();
        model.master_volume[0] = 0.5;
        ResetViewScale(&view);
        // Only the path is set here. The store has to make the missing levels itself, and one test
        // relies on "state" not existing yet.
        folder = dir.file("state/sonabind/recovery/");
    }
    bool Write(RECOVERY_STORE& store, const std::string& original) { return store.Write(model, view, view, original); }
    // The bytes the project file of the model holds.
    std::vector<uint8_t> ProjectBytes()
    {
        // Written afresh from the model as it stands at the call, so a test that changes the model
        // after its write must fetch the bytes before the change.
        const std::string path = dir.file("reference.sbp");
        EXPECT_TRUE(WriteProject(path.c_str(), model, view, view));
        return ReadFileBytes(path);
    }

    TempDir dir;
    TRACK_DATA_CLASS model;
    VIEW_SCALE view;
    std::string folder;
};

}  // namespace

TEST(RecoveryFolder, StateHomeOrTheHomesLocalState)
{
    // An absolute state folder wins, with or without a trailing slash. A null, empty or relative
    // one falls back to the home folder, and with no absolute home either the result is empty.
    const struct {
        const char* state;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/x/state", "/home/me", "/x/state/sonabind/recovery/"},
        {"/x/state/", "/home/me", "/x/state/sonabind/recovery/"},
        {nullptr, "/home/me", "/home/me/.local/state/sonabind/recovery/"},
        {"relative", "/home/me", "/home/me/.local/state/sonabind/recovery/"},
        {"", "/home/me", "/home/me/.local/state/sonabind/recovery/"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RecoveryFolderFor(c.state, c.home), c.folder) << (c.state ? c.state : "-");
}

TEST_F(RecoveryStoreTest, ACopyIsTheProjectFileAndItsOriginAndStaysItsWritersWhileItRuns)
{
    // Held by pointer so that the test can end the writer midway with reset().
    auto writer = std::make_unique<RECOVERY_STORE>(folder);
    EXPECT_FALSE(writer->HasCopy());
    ASSERT_TRUE(Write(*writer, "/songs/a.sbp"));
    EXPECT_TRUE(writer->HasCopy());
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: the owner alone may enter.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Another program running meanwhile does not see it.
    RECOVERY_STORE other(folder);
    EXPECT_TRUE(other.TakeLeftovers().empty());

    // Once the writer has gone without removing it, the copy is there for the taking, once.
    writer.reset();
    const std::vector<RECOVERY_COPY> copies = other.TakeLeftovers();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].original_path, "/songs/a.sbp");
    EXPECT_EQ(ReadFileBytes(copies[0].project_file), ProjectBytes());
    RECOVERY_STORE third(folder);
    EXPECT_TRUE(third.TakeLeftovers().empty()) << "taken by the other program";
    // Release gives up the claim but leaves the file, so the third store can now take it.
    other.Release(copies[0].id);
    ASSERT_EQ(third.TakeLeftovers().size(), 1u) << "released: kept for later";
}

TEST_F(RecoveryStoreTest, ProgramsSideBySideKeepTheirOwnCopies)
{
    auto first = std::make_unique<RECOVERY_STORE>(folder);
    auto second = std::make_unique<RECOVERY_STORE>(folder);
    ASSERT_TRUE(Write(*first, "/one.sbp"));
    model.master_volume[0] = 0.25;
    ASSERT_TRUE(Write(*second, ""));
    ASSERT_TRUE(Write(*second, ""));  // written over, still one copy
    EXPECT_TRUE(first->TakeLeftovers().empty());
    EXPECT_TRUE(second->TakeLeftovers().empty());

    // Remove deletes the copy, while destroying a store leaves it; only the first store's copy
    // outlives both resets.
    second->Remove();
    EXPECT_FALSE(second->HasCopy());
    first.reset();
    second.reset();
    RECOVERY_STORE later(folder);
    const std::vector<RECOVERY_COPY> copies = later.TakeLeftovers();
    ASSERT_EQ(copies.size(), 1u) << "the removed copy is gone, the other kept";
    EXPECT_EQ(copies[0].original_path, "/one.sbp");
}

TEST_F(RecoveryStoreTest, TakenCopiesAreDiscardedOrAdoptedNewestFirst)
{
    // The store dies at the end of each pass without Remove, leaving its copy behind.
    for (const char* origin : {"/old.sbp", "/new.sbp"}) {
        RECOVERY_STORE crashed(folder);
        ASSERT_TRUE(Write(crashed, origin));
        // Distinct times even on a coarse clock.
        struct timespec pause{0, 20000000};
        nanosleep(&pause, nullptr);
    }
    RECOVERY_STORE store(folder);
    std::vector<RECOVERY_COPY> copies = store.TakeLeftovers();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].original_path, "/new.sbp");
    EXPECT_EQ(copies[1].original_path, "/old.sbp");

    store.Discard(copies[1].id);
    EXPECT_FALSE(Exists(copies[1].project_file));
    // Adopting makes the copy the store's own, so HasCopy holds before this store has written
    // anything.
    store.Adopt(copies[0].id);
    EXPECT_TRUE(store.HasCopy());
    // The copy was written with 0.5, so the bytes match at 0.125 only if the next write lands in
    // the adopted file.
    model.master_volume[0] = 0.125;
    ASSERT_TRUE(Write(store, "/new.sbp"));
    EXPECT_EQ(ReadFileBytes(copies[0].project_file), ProjectBytes()) << "the adopted copy is written over";
    store.Remove();
    EXPECT_FALSE(Exists(copies[0].project_file));
    RECOVERY_STORE later(folder);
    EXPECT_TRUE(later.TakeLeftovers().empty());
}

TEST_F(RecoveryStoreTest, ACopyWrittenBesideHoldsTheProjectAsItWasWhenBegun)
{
    auto store = std::make_unique<RECOVERY_STORE>(folder);
    // Taken while the volume is still 0.5; after the change to 0.75 the reference would differ
    // from the copy.
    const std::vector<uint8_t> expected = ProjectBytes();
    ASSERT_TRUE(store->WriteBeside(model, view, view, "/b.sbp"));
    model.master_volume[0] = 0.75;  // the project goes on changing meanwhile
    // The write may still be going on when WriteBeside returns, so its result is looked at only
    // after Wait.
    store->Wait();
    EXPECT_TRUE(store->HasCopy());
    store.reset();
    RECOVERY_STORE other(folder);
    const std::vector<RECOVERY_COPY> copies = other.TakeLeftovers();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].original_path, "/b.sbp");
    EXPECT_EQ(ReadFileBytes(copies[0].project_file), expected);
    struct stat info;
    ASSERT_EQ(stat(copies[0].project_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RecoveryStoreTest, AFolderThatCannotBeMadeWritesNothing)
{
    WriteFileBytes(dir.file("state"), {'x'});  // a file where the folder would go
    RECOVERY_STORE store(folder);
    EXPECT_FALSE(Write(store, ""));
    EXPECT_FALSE(store.HasCopy());
    // An empty folder is what RecoveryFolderFor gives when neither path is usable; writing then
    // fails.
    RECOVERY_STORE nowhere("");
    EXPECT_FALSE(Write(nowhere, ""));
}
