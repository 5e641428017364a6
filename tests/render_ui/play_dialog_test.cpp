// The media device wrapper and the play dialog on the silent device, whose clock is the layer's
// virtual clock: the texts, the slider, the 77 ms timer, the end of the file and the notices.
#include "render_ui_fixture.h"

#include <functional>

#include "render/CLDl5.h"
#include "render/CLMedia.h"

namespace {

using layer_test::DIALOG_SCRIPT;
using layer_test::MCI_LOG_ENTRY;

// Filters the device log by command, keeping the order of sending. from is an index into that log:
// a test that stores MciLog().size() before a step sees only what the step sent, and 0 covers the
// whole log.
std::vector<MCI_LOG_ENTRY> CommandsSince(size_t from, UINT command)
{
    std::vector<MCI_LOG_ENTRY> out;
    auto log = layer_test::MciLog();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].command == command)
            out.push_back(log[i]);
    return out;
}

// Counts the position timer's messages that the layer has logged for this window. The count is
// cumulative, so a test compares two readings: an equal count after the clock has advanced means
// the timer no longer runs.
int TimerTicks(HWND hwnd)
{
    int n = 0;
    for (const auto& m : layer_test::MessageLog(hwnd))
        if (m.message == WM_TIMER && m.wParam == CLDl5::POSITION_TIMER)
            ++n;
    return n;
}

class MediaTest : public RenderUiTest {};

TEST_F(MediaTest, WithoutADeviceNothingIsSentAndEverythingReadsZero)
{
    CLMedia media;
    EXPECT_FALSE(media.IsReady());
    EXPECT_FALSE(media.IsPlaying());
    EXPECT_FALSE(media.Play());
    media.Stop();
    media.Seek(10);
    media.Rewind();
    EXPECT_EQ(media.Length(), 0u);
    EXPECT_EQ(media.Position(), 0u);
    media.Close();
    // The empty log is the real check here: the calls above may not send a command with device 0,
    // not even one that fails.
    EXPECT_TRUE(layer_test::MciLog().empty());

    // A failed open must leave the object as if nothing was opened, with device 0. SetRepeat is
    // not called in this test, so the last check also pins repeat as on by default.
    EXPECT_FALSE(media.Open(dir.file("missing.wav")));
    EXPECT_EQ(media.Device(), 0u);
    EXPECT_TRUE(media.Repeat());
}

TEST_F(MediaTest, EveryCommandButPlayWaitsAndPlayAsksForTheNotice)
{
    // 1000 samples at 1000 Hz last 1000 ms, so sample counts and milliseconds are the same number
    // in these tests.
    const std::string path = MonoFile("one.wav", 1000, 1000);
    {
        // The inner scope destroys media before the log is read below; without it the destructor's
        // MCI_CLOSE would be missing from the count.
        CLMedia media;
        ASSERT_TRUE(media.Open(path));
        EXPECT_EQ(media.Length(), 1000u);
        EXPECT_TRUE(media.Play());
        EXPECT_TRUE(media.IsPlaying());
        media.Seek(500);
        EXPECT_FALSE(media.IsPlaying());  // a seek stops
        EXPECT_EQ(media.Position(), 500u);
        const std::string other = MonoFile("two.wav", 2000, 1000);
        const MCIDEVICEID first = media.Device();
        ASSERT_TRUE(media.Open(other));  // closes the first device
        EXPECT_NE(media.Device(), first);
        EXPECT_EQ(media.Length(), 2000u);
    }
    auto log = layer_test::MciLog();
    ASSERT_FALSE(log.empty());
    int plays = 0, closes = 0;
    for (const MCI_LOG_ENTRY& e : log) {
        SCOPED_TRACE(e.command);
        EXPECT_EQ(e.result, 0u);
        if (e.command == MCI_PLAY) {
            ++plays;
            // Compared for equality, not as a bit test: a wait flag would block until the sound
            // ends, and a from flag would mean that Play chose its own start instead of going on
            // from the current position.
            EXPECT_EQ(e.flags, DWORD_PTR(MCI_NOTIFY));
        } else {
            EXPECT_NE(e.flags & MCI_WAIT, 0u);
        }
        if (e.command == MCI_OPEN) {
            EXPECT_EQ(e.flags, DWORD_PTR(MCI_OPEN_ELEMENT | MCI_WAIT));  // no device type
        }
        // The comparison adds 1 for a close and 0 for anything else.
        closes += e.command == MCI_CLOSE;
    }
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(closes, 2);  // the reopen and the destructor
    EXPECT_EQ(log.front().command, UINT(MCI_OPEN));
    EXPECT_EQ(log[1].command, UINT(MCI_SET));  // milliseconds right after the open
}

// Each case plays a 1000 ms file to its end, takes the device number from the notice the window
// received, then hands OnNotify a code and a device of the case's choosing. The play may start
// again only if repeat is on, the code is success and the device is media's own.
TEST_F(MediaTest, ASuccessfulEndPlaysAgainOnlyWithRepeatOnItsOwnDevice)
{
    const std::string path = MonoFile("one.wav", 1000, 1000);
    HWND listener = CreateWindowExA(0, RENDER_UI_FRAME_CLASS, "listener", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                    nullptr, nullptr, nullptr, nullptr);
    const struct {
        const char* label;
        bool repeat;
        bool other_device;
        WPARAM code;
        bool plays_again;
    } cases[] = {
        {"repeat", true, false, MCI_NOTIFY_SUCCESSFUL, true},
        {"no repeat", false, false, MCI_NOTIFY_SUCCESSFUL, false},
        {"another device", true, true, MCI_NOTIFY_SUCCESSFUL, false},
        {"aborted", true, false, MCI_NOTIFY_ABORTED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the notices of earlier cases, so that the device found below belongs to this
        // case's media.
        layer_test::ClearMessageLog();
        CLMedia media(listener);
        ASSERT_TRUE(media.Open(path));
        media.SetRepeat(c.repeat);
        ASSERT_TRUE(media.Play());
        // 200 ms past the end of the file, so the notice has been posted and the device stands at
        // 1000 ms.
        layer_test::Advance(1200);
        LPARAM device = 0;
        // MM_MCINOTIFY carries the result code in wParam and the device number in lParam. If no
        // success notice came, device stays 0 and the assertion below ends the test.
        for (const auto& m : layer_test::MessageLog(listener))
            if (m.message == MM_MCINOTIFY && m.wParam == MCI_NOTIFY_SUCCESSFUL)
                device = m.lParam;
        ASSERT_EQ(device, LPARAM(media.Device()));
        // The notice in the window's log has not restarted anything by itself; the state changes
        // only through the OnNotify call that follows.
        EXPECT_FALSE(media.IsPlaying());
        EXPECT_EQ(media.Position(), 1000u);
        media.OnNotify(c.code, c.other_device ? device + 1 : device);
        EXPECT_EQ(media.IsPlaying(), c.plays_again);
        // The clock does not move between OnNotify and this line, so a restarted play is still at
        // exactly 0, while one left alone stays at the end, 1000.
        EXPECT_EQ(media.Position(), c.plays_again ? 0u : 1000u);
    }
    DestroyWindow(listener);
}

// The format of a silent test file. frames counts sample frames, so the length in ms is frames *
// 1000 / rate whatever the number of channels: 8000 frames at 8000 Hz in stereo are 16000 samples
// but 1 second.
struct WAV_SHAPE {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    int32_t frames;
};

std::string WriteShape(const TempDir& dir, const std::string& name, const WAV_SHAPE& shape)
{
    std::string path = dir.file(name);
    // 8-bit PCM is unsigned with its zero level at 128, while 16-bit PCM is signed and silent at
    // 0.
    std::vector<int32_t> samples(size_t(shape.frames) * shape.channels, shape.bits == 8 ? 128 : 0);
    WriteFileBytes(path, BuildPcmWav(shape.channels, shape.rate, shape.bits, samples));
    return path;
}

class PlayDialogTest : public RenderUiTest {
protected:
    // Opens the play dialog on path at start_ms, runs the script and returns ShowModal's result.
    int Play(const std::string& path, int32_t start_ms, std::function<void(DIALOG_SCRIPT&)> script)
    {
        CLDl5 player(frame, g_instance, path, start_ms);
        // The script has to be registered before ShowModal, which does not return until the dialog
        // closes; each script therefore ends by closing it. player is destroyed when Play returns,
        // so the closing of its device is in the log by then.
        layer_test::OnDialog(DIALOG_PLAY, std::move(script));
        return player.ShowModal();
    }
};

// The cases sit on both sides of the limits where a decimal is dropped: 9999 ms reads 9.999 s and
// 10000 ms reads 10.00 s, and from 100 s one decimal is left.
TEST_F(PlayDialogTest, TheTitleAndTextsShowTheFileWithDecimalsByLength)
{
    const struct {
        const char* label;
        WAV_SHAPE shape;
        const char* length;
        const char* rate;
        const char* channels;
        const char* bits;
    } cases[] = {
        {"2.345 s", {1, 1000, 8, 2345}, "2.345 s", "1000 Hz", "1 ch", "8 bit"},
        {"just under 10 s", {1, 1000, 8, 9999}, "9.999 s", "1000 Hz", "1 ch", "8 bit"},
        {"10 s takes two decimals", {1, 1000, 8, 10000}, "10.00 s", "1000 Hz", "1 ch", "8 bit"},
        {"65.43 s", {1, 1000, 8, 65430}, "65.43 s", "1000 Hz", "1 ch", "8 bit"},
        {"100 s takes one decimal", {1, 1000, 8, 100000}, "100.0 s", "1000 Hz", "1 ch", "8 bit"},
        {"123.4 s", {1, 1000, 8, 123400}, "123.4 s", "1000 Hz", "1 ch", "8 bit"},
        {"16-bit stereo", {2, 8000, 16, 8000}, "1.000 s", "8000 Hz", "2 ch", "16 bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = WriteShape(dir, "shape.wav", c.shape);
        std::string title;
        std::string texts[4];
        // The texts are copied out while the dialog is open, because its controls are gone once
        // Play returns.
        Play(path, 0, [&](DIALOG_SCRIPT& s) {
            char text[256] = {};
            GetWindowTextA(s.Dialog(), text, sizeof text);
            title = text;
            texts[0] = s.Text(IDC_PLAY_LENGTH);
            texts[1] = s.Text(IDC_PLAY_RATE);
            texts[2] = s.Text(IDC_PLAY_CHANNELS);
            texts[3] = s.Text(IDC_PLAY_BITS);
            s.Click(IDOK);
        });
        EXPECT_EQ(title, "演奏 - shape.wav");
        EXPECT_EQ(texts[0], c.length);
        EXPECT_EQ(texts[1], c.rate);
        EXPECT_EQ(texts[2], c.channels);
        EXPECT_EQ(texts[3], c.bits);
    }
}

TEST_F(PlayDialogTest, AFileTheDeviceCannotOpenLeavesTheTemplateAsItIs)
{
    const std::string path = dir.file("text.wav");
    // Nine bytes without a RIFF header, so the file exists but is no wave file.
    WriteFileBytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
    std::string title;
    int range_max = 0;
    Play(path, 0, [&](DIALOG_SCRIPT& s) {
        char text[64] = {};
        GetWindowTextA(s.Dialog(), text, sizeof text);
        title = text;
        for (int id : {IDC_PLAY_LENGTH, IDC_PLAY_RATE, IDC_PLAY_CHANNELS, IDC_PLAY_BITS, IDC_PLAY_TIME})
            EXPECT_EQ(s.Text(id), "");
        range_max = static_cast<int>(SendMessageA(s.Item(IDC_PLAY_POSITION), TBM_GETRANGEMAX, 0, 0));
        // Pressing play without a device must neither send a command nor move the thumb.
        s.Click(IDC_PLAY_BUTTON);
        s.Advance(500);
        EXPECT_EQ(s.SliderPos(IDC_PLAY_POSITION), 0);
        s.Click(IDOK);
    });
    EXPECT_EQ(title, "演奏");
    // This has to be checked before the second dialog below, which opens a good file and starts
    // playing it, and so adds an MCI_PLAY to the same log.
    EXPECT_TRUE(CommandsSince(0, MCI_PLAY).empty());
    int steps = 0;
    Play(MonoFile("ten.wav", 10000, 1000), 0, [&](DIALOG_SCRIPT& s) {
        steps = static_cast<int>(SendMessageA(s.Item(IDC_PLAY_POSITION), TBM_GETRANGEMAX, 0, 0));
        s.Click(IDOK);
    });
    EXPECT_NE(range_max, steps);  // the slider got no range
}

TEST_F(PlayDialogTest, ItPlaysFromTheStartPositionAndTheThumbFollowsTheTimer)
{
    const std::string path = MonoFile("ten.wav", 10000, 1000);  // 10000 ms
    int at_open = -1, later = -1, steps = 0, width = 0;
    std::string time_at_open, time_later;
    bool playing = false;
    int result = Play(path, 5000, [&](DIALOG_SCRIPT& s) {
        steps = static_cast<int>(SendMessageA(s.Item(IDC_PLAY_POSITION), TBM_GETRANGEMAX, 0, 0));
        RECT slider{};
        GetClientRect(s.Item(IDC_PLAY_POSITION), &slider);
        width = slider.right;
        at_open = s.SliderPos(IDC_PLAY_POSITION);
        time_at_open = s.Text(IDC_PLAY_TIME);
        s.Advance(1000);
        later = s.SliderPos(IDC_PLAY_POSITION);
        time_later = s.Text(IDC_PLAY_TIME);
        playing = TimerTicks(s.Dialog()) > 0;
        s.Click(IDOK);
    });
    // ShowModal gives back the id of the button that closed the dialog, and IDOK is 1.
    EXPECT_EQ(result, 1);
    // A step a pixel of the slider's width, far more than the 200 of old.
    EXPECT_EQ(steps, width);
    EXPECT_GT(steps, 200);
    // The product comes before the division, which truncates: with 300 steps, 5000 * 300 / 10000
    // is 150, and the 5924 ms below give 177.
    EXPECT_EQ(at_open, 5000 * steps / 10000);
    EXPECT_EQ(time_at_open, "0:05.000 / 0:10.000");
    // Ticks come every 77 ms; the last one within 1000 ms comes at 924 ms, when the device is at
    // 5000 + 924 = 5924 ms.
    EXPECT_EQ(later, 5924 * steps / 10000);
    EXPECT_EQ(time_later, "0:05.924 / 0:10.000");
    EXPECT_TRUE(playing);
    auto seeks = CommandsSince(0, MCI_SEEK);
    ASSERT_FALSE(seeks.empty());
    EXPECT_EQ(seeks.front().arguments, "to=5000");
    auto log = layer_test::MciLog();
    EXPECT_EQ(log.back().command, UINT(MCI_CLOSE));  // with the dialog object
}

TEST_F(PlayDialogTest, AtTheEndTheTimerStopsAndPlayStartsAgainFromTheTop)
{
    const std::string path = MonoFile("ten.wav", 10000, 1000);
    Play(path, 0, [&](DIALOG_SCRIPT& s) {
        const int steps = static_cast<int>(SendMessageA(s.Item(IDC_PLAY_POSITION), TBM_GETRANGEMAX, 0, 0));
        // The 130th tick, at 130 * 77 = 10010 ms, is the first one past the end, so 10100 ms is
        // enough for the dialog to notice it.
        s.Advance(10100);
        EXPECT_EQ(s.SliderPos(IDC_PLAY_POSITION), steps);
        EXPECT_EQ(s.Text(IDC_PLAY_TIME), "0:10.000 / 0:10.000");
        const int ticks = TimerTicks(s.Dialog());
        s.Advance(1000);
        EXPECT_EQ(TimerTicks(s.Dialog()), ticks);  // stopped at the tick that saw the end
        EXPECT_EQ(s.SliderPos(IDC_PLAY_POSITION), steps);

        s.Click(IDC_PLAY_BUTTON);
        s.Advance(77);
        // One tick after the click the thumb is at 77 ms, which shows both that the timer was
        // started again and that the play began from 0 and not from the end.
        EXPECT_EQ(s.SliderPos(IDC_PLAY_POSITION), 77 * steps / 10000);
        s.Click(IDOK);
    });
}

TEST_F(PlayDialogTest, OpeningWithinAMillisecondOfTheEndRewinds)
{
    const std::string path = MonoFile("ten.wav", 10000, 1000);
    const struct {
        const char* label;
        int32_t start_ms;
        int ms_after_one_tick;
    } cases[] = {
        {"1 ms before the end", 9999, 77},  // from 0
        {"2 ms before the end", 9998, 10000},  // plays the last 2 ms, then stands at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int thumb = -1, steps = 0;
        Play(path, c.start_ms, [&](DIALOG_SCRIPT& s) {
            steps = static_cast<int>(SendMessageA(s.Item(IDC_PLAY_POSITION), TBM_GETRANGEMAX, 0, 0));
            // Exactly one timer period, so the thumb shows the first update after opening.
            s.Advance(77);
            thumb = s.SliderPos(IDC_PLAY_POSITION);
            s.Click(IDOK);
        });
        EXPECT_EQ(thumb, c.ms_after_one_tick * steps / 10000);
    }
}

TEST_F(PlayDialogTest, ReleasingTheThumbSeeksAndPlaysOnOnlyWhenItWasPlaying)
{
    const std::string path = MonoFile("ten.wav", 10000, 1000);
    const struct {
        const char* label;
        bool stop_first;
        int ms_later;  // after 77 ms more
    } cases[] = {
        {"while playing", false, 77},
        {"while stopped", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        size_t from = 0;
        int thumb = -1, steps = 0;
        Play(path, 0, [&](DIALOG_SCRIPT& s) {
            steps = static_cast<int>(SendMessageA(s.Item(IDC_PLAY_POSITION), TBM_GETRANGEMAX, 0, 0));
            s.Advance(300);
            if (c.stop_first)
                s.Click(IDC_PLAY_BUTTON);
            // Taken after the optional stop, so the commands of the opening and of the button are
            // left out and the list below holds what the drag caused.
            from = layer_test::MciLog().size();
            s.DragSlider(IDC_PLAY_POSITION, steps / 4);
            s.Advance(77);
            thumb = s.SliderPos(IDC_PLAY_POSITION);
            s.Click(IDOK);
        });
        auto seeks = CommandsSince(from, MCI_SEEK);
        ASSERT_EQ(seeks.size(), 1u);  // only at the end of tracking
        const int seek_ms = 10000 * (steps / 4) / steps;  // trunc(length × thumb / steps)
        EXPECT_EQ(seeks[0].arguments, "to=" + std::to_string(seek_ms));
        EXPECT_EQ(CommandsSince(from, MCI_PLAY).empty(), c.stop_first);
        // Thumb to time and back truncates twice, so the thumb may land a step lower than it was
        // dropped. With 301 steps it is dropped at 75, the seek goes to 2491 ms, and a stopped
        // device shows 2491 * 301 / 10000 = 74; 77 ms later a playing one shows 77.
        EXPECT_EQ(thumb, (seek_ms + c.ms_later) * steps / 10000);
    }
}

TEST_F(PlayDialogTest, ThePlayButtonStopsAndTheThumbStays)
{
    const std::string path = MonoFile("ten.wav", 10000, 1000);
    Play(path, 0, [&](DIALOG_SCRIPT& s) {
        s.Advance(1000);
        const int stopped_at = s.SliderPos(IDC_PLAY_POSITION);
        s.Click(IDC_PLAY_BUTTON);
        const int ticks = TimerTicks(s.Dialog());
        s.Advance(1000);
        EXPECT_EQ(TimerTicks(s.Dialog()), ticks);
        EXPECT_EQ(s.SliderPos(IDC_PLAY_POSITION), stopped_at);
        // Closes through the Escape key instead of the OK button, so that way out of the dialog is
        // run as well.
        s.Key(VK_ESCAPE);
    });
    EXPECT_FALSE(CommandsSince(0, MCI_STOP).empty());
}

}  // namespace
