// Playing the arrangement in the program: the ruler places the cursor and marks a range, Space and
// Shift+Space play and stop through the test sink, the line and the status bar follow the sound,
// the view pages on, and a stop puts the cursor back.
#include <gtest/gtest.h>

#include "app/CLStatusWindow.h"
#include "app/app_play.h"
#include "app/edit_step.h"
#include "model/conversions.h"
#include "platform/controls_test_hooks.h"
#include "program_fixture.h"
#include "render/mixdown.h"
#include "views/view_geometry.h"

namespace {

class PlayTest : public ProgramTest {
protected:
    // No output dialog was ever used: 44100 Hz, 2 ch, 16 bit.
    static PCM_FORMAT PlayFormat()
    {
        PCM_FORMAT f;
        f.channels = 2;
        f.sample_rate = 44100;
        f.bits_per_sample = 16;
        return f;
    }
    // A 4 s stereo ramp at 44100 Hz on track 0 from 0 ms and one on track 1 from 1 s.
    void BuildProject()
    {
        const std::string path = dir.file("ramp.wav");
        std::vector<int32_t> samples;
        for (int32_t i = 0; i < 176400; ++i) {
            samples.push_back(i % 20000 - 10000);
            samples.push_back(10000 - i % 15000);
        }
        WriteFileBytes(path, BuildPcmWav(2, 44100, 16, samples));
        ASSERT_TRUE(g_track_data.FillSource(0, path.c_str()));
        CLIP_ENTRY clip;
        clip.length = 176400;
        ASSERT_TRUE(g_track_data.AddClip(0, &clip));
        clip.pos_ms = 1000;
        clip.first_frame = 1000;
        clip.length = 88200;
        ASSERT_TRUE(g_track_data.AddClip(1, &clip));
        Output().UpdateLengthMs();
        Output().UpdateScrollRanges();
        Output().RepaintTracks();
    }
    // What the key's accelerator sends (the keys themselves go through the program's loop in
    // their own test).
    void Command(int id)
    {
        SendMessageA(Frame(), WM_COMMAND, MAKEWPARAM(id, 1), 0);
        layer_test::Pump();
    }
    void Tick(int ms)
    {
        for (int t = 0; t < ms; t += 25) {
            layer_test::Advance(25);
            layer_test::Pump();
        }
    }
    std::string Status() const { return layer_test::StatusText(run.frame->StatusBar()->Window()); }
    int32_t Cursor() const
    {
        int32_t ms = -1;
        return Output().PlayCursorTime(&ms) ? ms : -1;
    }
};

TEST_F(PlayTest, TheRulerPlacesTheCursorAndSpacePlaysFromItAndStopsBackThere)
{
    layer_test::UseTestAudioSink({});
    Start();
    BuildProject();
    const VIEW_SCALE view = *Output().View();  // 0.05 px/ms: 20 ms a pixel from x 21
    EXPECT_EQ(Cursor(), -1);                    // none before one is placed
    g_program.modified = false;

    // A click on the ruler at 2.000 s.
    const int x = MsToX(2000, view);
    layer_test::MousePress(Output().Window(), x, 10);
    layer_test::MouseRelease(Output().Window(), x, 10);
    layer_test::Pump();
    EXPECT_EQ(Cursor(), 2000);
    EXPECT_FALSE(Output().PlayCursor().HasRange());
    EXPECT_FALSE(g_program.modified);  // view state, no edit
    EXPECT_FALSE(g_history.CanUndo());
    EXPECT_EQ(layer_test::Pixel(Output().Window(), x, 40), RGB(230, 30, 30));

    SetFocus(Frame());
    Command(ID_PLAY_TOGGLE);
    EXPECT_TRUE(IsPlaying());
    EXPECT_EQ(Status(), "演奏中 0:02.000");
    Tick(500);
    EXPECT_TRUE(IsPlaying());
    EXPECT_NEAR(Cursor(), 2500, 30);
    EXPECT_EQ(Status().substr(0, std::string("演奏中 0:02.").size()), "演奏中 0:02.");
    // The line has moved with the sound.
    EXPECT_EQ(layer_test::Pixel(Output().Window(), MsToX(Cursor(), *Output().View()), 40), RGB(230, 30, 30));
    Command(ID_PLAY_TOGGLE);
    EXPECT_FALSE(IsPlaying());
    EXPECT_EQ(Cursor(), 2000);  // back where the play began
    EXPECT_EQ(Status(), "");

    // Played to the end by itself: what was heard is the render from 2.000 s on.
    layer_test::UseTestAudioSink({});
    Command(ID_PLAY_TOGGLE);
    Tick(2500);
    EXPECT_FALSE(IsPlaying());
    EXPECT_EQ(Cursor(), 2000);
    ASSERT_TRUE(Mixdown(&g_track_data, dir.file("whole.wav").c_str(), PlayFormat(), ProjectEndMs(g_track_data),
                        nullptr));
    std::vector<uint8_t> whole = ReadFileBytes(dir.file("whole.wav"));
    whole.erase(whole.begin(), whole.begin() + 44 + 88200 * 4);
    EXPECT_TRUE(layer_test::TestAudioPlayed().bytes == whole);

    // Home and End.
    Command(ID_PLAY_END);
    EXPECT_EQ(Cursor(), 4000);
    Command(ID_PLAY_HOME);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_FALSE(g_program.modified);
    CloseAndEnd();
}

TEST_F(PlayTest, ADragOnTheRulerMarksARangeThatLoopsUntilStopped)
{
    layer_test::UseTestAudioSink({});
    Start();
    BuildProject();
    const VIEW_SCALE view = *Output().View();
    HWND pane = Output().Window();
    layer_test::MousePress(pane, MsToX(1000, view), 10);
    layer_test::MouseMove(pane, MsToX(1500, view), 10);
    layer_test::MouseMove(pane, MsToX(1400, view), 12);
    layer_test::MouseRelease(pane, MsToX(1400, view), 12);
    layer_test::Pump();
    ASSERT_TRUE(Output().PlayCursor().HasRange());
    EXPECT_EQ(Output().PlayCursor().range_first_ms, 1000);
    EXPECT_EQ(Output().PlayCursor().range_end_ms, 1400);

    SetFocus(Frame());
    Command(ID_PLAY_LOOP);
    EXPECT_TRUE(IsPlaying());
    Tick(1300);  // three passes and a quarter
    EXPECT_TRUE(IsPlaying());
    EXPECT_GE(Cursor(), 1000);
    EXPECT_LT(Cursor(), 1400);
    Command(ID_PLAY_TOGGLE);
    EXPECT_FALSE(IsPlaying());
    EXPECT_EQ(Cursor(), 1000);

    // A click without a drag clears the range.
    layer_test::MousePress(pane, MsToX(3000, view), 10);
    layer_test::MouseRelease(pane, MsToX(3000, view), 10);
    layer_test::Pump();
    EXPECT_FALSE(Output().PlayCursor().HasRange());
    EXPECT_EQ(Cursor(), 3000);
    CloseAndEnd();
}

TEST_F(PlayTest, TheViewPagesOnWhenTheSoundLeavesItAndANewProjectStopsThePlay)
{
    layer_test::UseTestAudioSink({});
    Start();
    BuildProject();
    // Zoomed in so that 4 s do not fit: 1 px a ms.
    Output().View()->scale = 1.0;
    Output().UpdateLengthMs();
    Output().UpdateScrollRanges();
    Output().RepaintTracks();
    const RECT client = ClientRect(Output().Window());
    const int32_t visible_ms = client.right - 21;
    ASSERT_LT(visible_ms, 3500);
    SetFocus(Frame());
    // Not while a clip is being dragged: the view stays until the release.
    HWND pane = Output().Window();
    Command(ID_PLAY_HOME);
    Command(ID_PLAY_TOGGLE);
    layer_test::MousePress(pane, 300, 60);
    layer_test::MouseMove(pane, 320, 62);
    layer_test::Pump();
    Tick(visible_ms + 200);
    EXPECT_TRUE(IsPlaying());
    EXPECT_EQ(Output().View()->left_ms, 0);
    layer_test::MouseRelease(pane, 320, 62);
    layer_test::Pump();
    Tick(50);
    EXPECT_GT(Output().View()->left_ms, 0);
    EXPECT_LE(Output().View()->left_ms, Cursor());

    g_program.modified = false;
    SendMessageA(Frame(), WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
    layer_test::Pump();
    EXPECT_FALSE(IsPlaying());
    CloseAndEnd();
}

TEST_F(PlayTest, WithoutADeviceOrWhenItGoesAwaySpaceBeepsAndSaysWhy)
{
    Start();
    BuildProject();
    SetFocus(Frame());
    int beeps = layer_test::BeepCount();
    Command(ID_PLAY_TOGGLE);
    EXPECT_FALSE(IsPlaying());
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    EXPECT_EQ(Status(), REFUSE_PLAY_NO_OUTPUT);

    // A device lost half a second into the play: the play ends there, the cursor back at its start.
    layer_test::TEST_AUDIO_SINK lost;
    lost.fails_after_ms = 500;
    layer_test::UseTestAudioSink(lost);
    Command(ID_PLAY_HOME);
    beeps = layer_test::BeepCount();
    Command(ID_PLAY_TOGGLE);
    ASSERT_TRUE(IsPlaying());
    Tick(700);
    EXPECT_FALSE(IsPlaying());
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(layer_test::BeepCount(), beeps + 1);
    EXPECT_EQ(Status(), REFUSE_PLAY_NO_OUTPUT);
    CloseAndEnd();
}

TEST_F(PlayTest, SpaceShiftSpaceHomeAndEndWorkFromEitherPane)
{
    layer_test::UseTestAudioSink({});
    Start();
    BuildProject();
    auto press = [](int vk, layer_test::MODIFIERS mods = {}) {
        layer_test::KeyDown(vk, mods);
        layer_test::KeyUp(vk, mods);
    };
    const int code = RunLoop({
        [&] {
            SetFocus(Input().Window());
            press(VK_END);
        },
        [&] {
            EXPECT_EQ(Cursor(), 4000);
            press(VK_HOME);
        },
        [&] {
            EXPECT_EQ(Cursor(), 0);
            SetFocus(Output().Window());
            press(VK_SPACE);
        },
        [&] {
            EXPECT_TRUE(IsPlaying());
            EXPECT_FALSE(Output().PlayCursor().HasRange());
            press(VK_SPACE);
        },
        [&] {
            EXPECT_FALSE(IsPlaying());
            press(VK_SPACE, layer_test::MODIFIERS{true, false, false});
        },
        [&] {
            EXPECT_TRUE(IsPlaying());
            layer_test::ChooseMenuItem(Frame(), ID_PLAY_TOGGLE);
        },
        [&] {
            EXPECT_FALSE(IsPlaying());
            g_program.modified = false;
            layer_test::ChooseMenuItem(Frame(), ID_FILE_EXIT);
        },
    });
    EXPECT_EQ(code, 0);
    EndProgram(&run);
}

}  // namespace
