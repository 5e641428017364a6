// Sources that moved: the offer when a project opens with missing sources, the row's 場所を変更,
// and the question before 開く drops a row's clips.
#include "program_fixture.h"

#include <sys/stat.h>

#include <cstdio>

#include "app/edit_step.h"

namespace {

// The height at which to click a row of the input window: 20 above the first row, 70 for each row,
// and 35 to reach the middle. Row 0 gives 55, row 1 gives 125.
int RowY(int row) { return 20 + 70 * row + 35; }

class RelinkTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the temporary folder current and sets the settings path
        // that the next line writes to.
        ProgramTest::SetUp();
        WriteSettings("[Window]\nchange=0\ntrack_out=3\ntrack_in=3\n");
        Start();
    }
    // Writes a WAV file at a path relative to the test's folder, making the folders on the way,
    // and returns its full path.
    std::string Wav(const std::string& relative, uint16_t channels, uint32_t rate, int frames)
    {
        std::string path = dir.path();
        size_t at = 0;
        // One folder per slash: "old/audio/b.wav" makes "old", then "old/audio", and leaves
        // "b.wav" for the file. The result of mkdir is ignored, since a folder may be there from
        // an earlier call.
        while (true) {
            const size_t next = relative.find('/', at);
            if (next == std::string::npos) break;
            path += "/" + relative.substr(at, next - at);
            mkdir(path.c_str(), 0700);
            at = next + 1;
        }
        path += "/" + relative.substr(at);
        // One value per frame and channel, so 900 frames of two channels take 1800.
        WriteFileBytes(path, BuildPcmWav(channels, rate, 8, std::vector<int32_t>(size_t(frames) * channels, 100)));
        return path;
    }
    // Fills a source row and puts one clip of it on a track, straight in the project data. The
    // windows took no part in that, hence the refresh at the end.
    void Load(int32_t row, const std::string& path, int32_t clip_track, int32_t pos_ms)
    {
        ASSERT_TRUE(g_track_data.FillSource(row, path.c_str()));
        CLIP_ENTRY clip;
        clip.source = row;
        clip.pos_ms = pos_ms;
        clip.length = 400;
        ASSERT_TRUE(g_track_data.AddClip(clip_track, &clip));
        Main().RefreshPanes();
    }
    void RowCommand(int32_t row, UINT command)
    {
        // The popup's answer must be queued before the press that opens it. A caller queues the
        // answers for a chooser or message box before calling this, for the same reason.
        layer_test::AnswerPopupMenu(command);
        layer_test::MousePress(Input().Window(), 100, RowY(row), 2);
        layer_test::MouseRelease(Input().Window(), 100, RowY(row), 2);
        layer_test::Pump();
    }
    static std::string PathOf(int32_t row) { return g_track_data.sources[size_t(row)].path; }
    // Counts tracks 0 and 1 only, so clips for this check must go on those.
    static size_t Clips() { return g_track_data.tracks[0].clips.size() + g_track_data.tracks[1].clips.size(); }
};

}  // namespace

TEST_F(RelinkTest, AProjectMovedWithItsSourcesOpensWholeAfterOneYesAsOneStep)
{
    Load(0, Wav("old/a.wav", 1, 8000, 800), 0, 0);
    Load(1, Wav("old/audio/b.wav", 2, 11025, 900), 1, 500);
    layer_test::AnswerFileChooser(dir.file("old/song.sbp"));
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    layer_test::Pump();
    // The project and its sources move together, so the saved file still names paths under "old"
    // that no longer exist, while each source lies where it did relative to the project.
    ASSERT_EQ(std::rename(dir.file("old").c_str(), dir.file("new").c_str()), 0);

    layer_test::AnswerMessageBox(IDYES);
    Main().OpenProjectFile(dir.file("new/song.sbp"));
    layer_test::Pump();
    const auto boxes = layer_test::MessageBoxRecords();
    // One question covers both sources.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(dir.file("old/a.wav") + " (見つかりません)"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("見つかったﾌｧｲﾙで置き換えますか？\n\n" + dir.file("new/a.wav") + "\n" +
                                 dir.file("new/audio/b.wav")),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(PathOf(0), dir.file("new/a.wav"));
    EXPECT_EQ(PathOf(1), dir.file("new/audio/b.wav"));
    // The clips and the source's length come through the change of path, not just the path itself.
    EXPECT_EQ(g_track_data.sources[1].frame_count, 900);
    ASSERT_EQ(g_track_data.tracks[1].clips.size(), 1u);
    EXPECT_EQ(g_track_data.tracks[1].clips[0].pos_ms, 500);
    EXPECT_EQ(g_track_data.tracks[1].clips[0].source, 1);
    EXPECT_TRUE(g_program.modified) << "the project names the old places until it is saved";
    EXPECT_EQ(g_history.UndoCount(), 1u);
    EXPECT_EQ(g_history.UndoLabel(), STEP_SOURCE_RELINK);
    // One undo brings back both paths, and with them the state as loaded, so the project no longer
    // counts as modified.
    SendMessageA(Frame(), WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(PathOf(0), dir.file("old/a.wav"));
    EXPECT_EQ(PathOf(1), dir.file("old/audio/b.wav"));
    EXPECT_FALSE(g_program.modified);

    // No leaves the rows as the file names them.
    layer_test::AnswerMessageBox(IDNO);
    Main().OpenProjectFile(dir.file("new/song.sbp"));
    EXPECT_EQ(PathOf(0), dir.file("old/a.wav"));
    EXPECT_FALSE(g_program.modified);
    CloseAndEnd();
}

TEST_F(RelinkTest, PlaceChangedKeepsTheClipsOfTheSameChannelsAndRateAndAsksOtherwise)
{
    const std::string moved = Wav("moved/b.wav", 1, 8000, 600);  // 200 frames shorter
    Load(0, Wav("b.wav", 1, 8000, 800), 0, 0);
    // Deleted only after loading, so the row keeps its path and clip while the file is gone.
    std::remove(dir.file("b.wav").c_str());  // a missing row

    layer_test::AnswerFileChooser(moved);
    RowCommand(0, ID_SOURCE_RELOCATE);
    // Channels and rate match, so nothing is asked even though the new file has 600 frames instead
    // of 800.
    EXPECT_TRUE(layer_test::MessageBoxRecords().empty());
    EXPECT_EQ(PathOf(0), moved);
    EXPECT_EQ(g_track_data.sources[0].frame_count, 600);
    EXPECT_EQ(Clips(), 1u);
    EXPECT_EQ(g_history.UndoLabel(), STEP_SOURCE_RELINK);

    // Another rate: the clips would not fit it; No changes nothing, Yes takes the file without them.
    const std::string other = Wav("other.wav", 1, 11025, 600);
    layer_test::AnswerFileChooser(other);
    layer_test::AnswerMessageBox(IDNO);
    RowCommand(0, ID_SOURCE_RELOCATE);
    ASSERT_EQ(layer_test::MessageBoxRecords().size(), 1u);
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter does not drop clips.
    EXPECT_EQ(layer_test::MessageBoxRecords()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_NE(layer_test::MessageBoxRecords()[0].text.find("ﾃﾞｰﾀ 1 個"), std::string::npos);
    EXPECT_EQ(PathOf(0), moved);
    EXPECT_EQ(Clips(), 1u);
    layer_test::AnswerFileChooser(other);
    layer_test::AnswerMessageBox(IDYES);
    RowCommand(0, ID_SOURCE_RELOCATE);
    EXPECT_EQ(PathOf(0), other);
    EXPECT_EQ(Clips(), 0u);

    // An empty row has no place to change.
    layer_test::AnswerPopupMenu(0);
    layer_test::MousePress(Input().Window(), 100, RowY(1), 2);
    layer_test::Pump();
    const auto popups = layer_test::PopupRecords();
    // Earlier row commands left popups in the records too, so the latest is the one to look at.
    ASSERT_FALSE(popups.empty());
    for (const auto& item : popups.back().items) {
        if (item.id == UINT(ID_SOURCE_RELOCATE)) {
            EXPECT_TRUE(item.grayed);
        }
    }
    CloseAndEnd();
}

TEST_F(RelinkTest, OpenOnARowWithClipsAsksFirst)
{
    // Both files have the same channels and rate. Relocating would keep the clip without a
    // question, but opening asks all the same.
    const std::string first = Wav("first.wav", 1, 8000, 800);
    const std::string second = Wav("second.wav", 1, 8000, 800);
    Load(0, first, 0, 0);
    layer_test::AnswerFileChooser(second);
    layer_test::AnswerMessageBox(IDNO);
    RowCommand(0, ID_SOURCE_OPEN);
    ASSERT_EQ(layer_test::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(layer_test::MessageBoxRecords()[0].text, "開くと、この行を使うﾃﾞｰﾀ 1 個が削除されます。よろしいですか？");
    EXPECT_EQ(PathOf(0), first);
    EXPECT_EQ(Clips(), 1u);
    layer_test::AnswerFileChooser(second);
    layer_test::AnswerMessageBox(IDYES);
    RowCommand(0, ID_SOURCE_OPEN);
    EXPECT_EQ(PathOf(0), second);
    EXPECT_EQ(Clips(), 0u);
    // Without clips it asks nothing.
    layer_test::AnswerFileChooser(first);
    RowCommand(0, ID_SOURCE_OPEN);
    // The count is still that of the two questions above, as the row had no clips left to lose.
    EXPECT_EQ(layer_test::MessageBoxRecords().size(), 2u);
    EXPECT_EQ(PathOf(0), first);
    CloseAndEnd();
}
