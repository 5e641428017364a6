// Finding sources that moved: by file name under the project's folder (two levels) and then in the
// folder of the last one found, only files of the recorded format and length.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "model/track_data.h"
#include "project/source_search.h"
#include "support/wav_builder.h"

namespace {

class SourceSearchTest : public ::testing::Test {
protected:
    std::string Folder(const std::string& relative)
    {
        std::string path = dir.path();
        size_t at = 0;
        while (at <= relative.size()) {
            const size_t next = relative.find('/', at);
            path += "/" + relative.substr(at, next - at);
            mkdir(path.c_str(), 0700);
            if (next == std::string::npos) break;
            at = next + 1;
        }
        return path + "/";
    }
    // A mono 8-bit source of frames frames at rate, loaded into a new slot from where it was made.
    std::string Source(const std::string& folder, const std::string& name, uint32_t rate = 8000, int frames = 800)
    {
        const std::string path = Folder(folder) + name;
        WriteFileBytes(path, BuildPcmWav(1, rate, 8, std::vector<int32_t>(static_cast<size_t>(frames), 100)));
        EXPECT_TRUE(model.AppendSource(path.c_str()));
        return path;
    }
    static void Put(const std::string& path, uint32_t rate = 8000, int frames = 800)
    {
        WriteFileBytes(path, BuildPcmWav(1, rate, 8, std::vector<int32_t>(static_cast<size_t>(frames), 100)));
    }

    TempDir dir;
    TRACK_DATA_CLASS model;
};

}  // namespace

TEST_F(SourceSearchTest, AProjectMovedWithItsSourcesFindsThemAll)
{
    const std::string a = Source("old", "a.wav");
    const std::string b = Source("old/audio", "b.wav");
    const std::string c = Source("old/audio/takes", "c.wav");
    Source("stay", "kept.wav");  // not moved
    (void)model.AppendSource(nullptr);  // an empty row
    // Moved: the whole folder under a new name.
    ASSERT_EQ(std::rename(dir.file("old").c_str(), dir.file("new").c_str()), 0);
    const std::string project = dir.file("new/song.sbp");

    const std::vector<SOURCE_MOVE> moves = FindMovedSources(model, project);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].slot, 0);
    EXPECT_EQ(moves[0].from, a);
    EXPECT_EQ(moves[0].to, dir.file("new/a.wav"));
    EXPECT_EQ(moves[1].to, dir.file("new/audio/b.wav"));
    EXPECT_EQ(moves[2].to, dir.file("new/audio/takes/c.wav"));
    EXPECT_TRUE(FindMovedSources(model, "").empty()) << "no project folder, nothing found yet";
}

TEST_F(SourceSearchTest, OnlyTheRecordedFormatAndLengthAreTakenAndTheSearchStopsTwoLevelsDown)
{
    Source("old", "rate.wav");
    Source("old", "length.wav");
    Source("old", "deep.wav");
    Source("old", "hidden.wav");
    Source("old", "elsewhere.wav");
    Source("old", "far.wav");
    ASSERT_EQ(std::rename(dir.file("old").c_str(), dir.file("gone").c_str()), 0);
    Folder("p/a/b/c");
    Folder("p/.cache");
    Put(dir.file("p/rate.wav"), 11025);             // another rate
    Put(dir.file("p/a/rate.wav"));                   // the right one, one level down
    Put(dir.file("p/length.wav"), 8000, 801);        // one frame more
    Put(dir.file("p/a/b/c/deep.wav"));               // three levels down
    Put(dir.file("p/.cache/hidden.wav"));            // in a hidden folder
    Put(Folder("elsewhere") + "elsewhere.wav");      // nowhere the search goes
    Put(dir.file("p/a/far.wav"), 8000, 10);          // wrong length, so not found here...
    Put(dir.file("elsewhere/far.wav"));              // ...and the last found folder is p/a/

    const std::vector<SOURCE_MOVE> moves = FindMovedSources(model, dir.file("p/song.sbp"));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].to, dir.file("p/a/rate.wav"));
}

// The rows before a missing one tell where its file may be: the folder of the last source found,
// at its own path or at a new one, is searched after the project's tree.
TEST_F(SourceSearchTest, TheFolderOfTheLastSourceFoundIsSearchedToo)
{
    Source("elsewhere/x", "one.wav");  // still there
    Source("old", "two.wav");
    Source("old", "three.wav");
    ASSERT_EQ(std::rename(dir.file("old").c_str(), dir.file("gone").c_str()), 0);
    Folder("p");
    Put(dir.file("elsewhere/x/two.wav"));
    Put(Folder("elsewhere/y") + "three.wav");

    const std::vector<SOURCE_MOVE> moves = FindMovedSources(model, dir.file("p/song.sbp"));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].slot, 1);
    EXPECT_EQ(moves[0].to, dir.file("elsewhere/x/two.wav"));
}

TEST(SourceFileName, EitherSeparator)
{
    EXPECT_EQ(SourceFileName("/a/b/c.wav"), "c.wav");
    EXPECT_EQ(SourceFileName("C:\\music\\d.wav"), "d.wav");
    EXPECT_EQ(SourceFileName("e.wav"), "e.wav");
}
