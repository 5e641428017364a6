// The media interface over the silent device: open, play on the layer clock, the end and its
// notice, seeks, cut notices, errors.
#include "layer_fixture.h"

#include "platform/controls_test_hooks.h"
#include "platform/mmsystem.h"
#include "support/wav_builder.h"

namespace {

// Drives the media commands from open to close: a test writes a WAV file to a temporary folder,
// opens it by path and plays it while moving the layer clock by hand. The device ID that an open
// yields is what the later commands work on. Results come back in two ways, through status queries
// and through MM_MCINOTIFY messages to one window, which reach the message log only when the loop
// has run. A test that counts notices therefore depends on where it clears the log and runs the
// loop.
class MciTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        window_ = Top();
        ShowWindow(window_, SW_SHOWDEFAULT);
        // 18760 frames at 8000 Hz: 18760 * 1000 / 8000 = 2345 ms.
        path_ = dir_.file("tone.wav");
        WriteFileBytes(path_, BuildPcmWav(1, 8000, 16, std::vector<int32_t>(18760, 1000)));
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    // Returns 0 when the open is refused, so a test can check the ID alone; error receives the
    // code either way, 0 on success.
    MCIDEVICEID Open(const std::string& path, MCIERROR* error = nullptr)
    {
        MCI_OPEN_PARMSA open;
        open.lpstrElementName = path.c_str();
        MCIERROR e = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open));
        if (error)
            *error = e;
        return e ? 0 : open.wDeviceID;
    }
    DWORD_PTR Status(MCIDEVICEID id, DWORD item)
    {
        MCI_STATUS_PARMS st;
        st.dwItem = item;
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. The query must succeed, so this helper does not suit a closed
        // device.
        EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&st)), 0u);
        return st.dwReturn;
    }
    // Without MCI_WAIT the call returns while the sound is still to be heard, and window_ is told
    // of the end. Without MCI_FROM the play starts at the current position, which the seek and
    // replay checks need.
    MCIERROR Play(MCIDEVICEID id)
    {
        MCI_PLAY_PARMS play;
        play.dwCallback = reinterpret_cast<DWORD_PTR>(window_);
        return mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
    }
    // ms means milliseconds only while that is the device's time format; the tests that seek set
    // none and rely on it being in force after an open.
    MCIERROR SeekTo(MCIDEVICEID id, DWORD ms)
    {
        MCI_SEEK_PARMS seek;
        seek.dwTo = ms;
        return mciSendCommandA(id, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek));
    }
    std::vector<WPARAM> Notices()
    {
        std::vector<WPARAM> out;
        for (const auto& m : Of(window_, MM_MCINOTIFY))
            out.push_back(m.wParam);
        return out;
    }
    TempDir dir_;
    std::string path_;
    HWND window_ = nullptr;
};

// The clock goes to 1000 ms and then 3000 ms after the start of the play, 655 ms past the end of
// the file, so the position must stop at the length and not follow the clock.
TEST_F(MciTest, PlaysOnTheClockToItsEndAndNotifiesOnce)
{
    MCIDEVICEID id = Open(path_);
    ASSERT_NE(id, 0u);
    MCI_SET_PARMS set;
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_STOP));
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 2345u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);

    ASSERT_EQ(Play(id), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_PLAY));
    layer_test::Advance(1000);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
    EXPECT_TRUE(Notices().empty());
    // Nothing asks for the status here: the loop itself notices the end and posts the notice.
    layer_test::Advance(2000);
    auto notices = Of(window_, MM_MCINOTIFY);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, WPARAM(MCI_NOTIFY_SUCCESSFUL));
    EXPECT_EQ(notices[0].lParam, LPARAM(id));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_STOP));
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 2345u);  // capped at the length

    // Played again from the end it is over at once.
    ASSERT_EQ(Play(id), 0u);
    // No frames are left, so the clock need not move, but the notice is posted and needs the loop.
    // The log was not cleared, so the count includes the first play's notice.
    layer_test::Pump();
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, 0), DWORD(MCIERR_INVALID_DEVICE_ID));
}

// Through a sink that, like a sound server, holds 200 ms beyond what has been heard: a play ends
// when its last frame has been heard, not when the sink has taken it, and every level arrives as
// it is in the file, in the file's own format or converted to another.
TEST_F(MciTest, APlayThroughASinkIsHeardToTheLastFrameWithEveryLevelExact)
{
    // 4099 is odd, so no value repeats within 65536 samples: i = 0 gives -32768, i = 1 gives
    // -28669, i = 16 wraps round to -32720. A lost, doubled or shifted frame therefore changes the
    // bytes.
    std::vector<int32_t> tone;  // 2.000 s at 8000 Hz, every sample different from its neighbours
    for (int i = 0; i < 16000; ++i)
        tone.push_back((i * 4099) % 65536 - 32768);
    std::vector<int32_t> ramp;  // every 8-bit level in turn, 80 frames each: 2.560 s
    for (int level = 0; level < 256; ++level)
        ramp.insert(ramp.end(), 80, level);
    // Skips the 44 bytes before the samples: 12 of RIFF header, 24 of fmt chunk and 8 of data
    // chunk header.
    auto data_of = [](const std::vector<uint8_t>& wav) { return std::vector<uint8_t>(wav.begin() + 44, wav.end()); };
    const std::vector<uint8_t> tone_wav = BuildPcmWav(1, 8000, 16, tone);
    const std::vector<uint8_t> ramp_wav = BuildPcmWav(1, 8000, 8, ramp);
    // The ramp at 48000 Hz stereo: each frame six times, both channels (u - 128) × 256.
    std::vector<uint8_t> ramp_converted;
    // 12 samples are 6 frames (48000 / 8000) of 2 channels. Level 0 becomes -32768, stored low
    // byte first as 00 80; level 255 becomes 32512.
    for (int32_t u : ramp)
        for (int k = 0; k < 12; ++k) {
            const int16_t v = int16_t((u - 128) * 256);
            ramp_converted.push_back(uint8_t(v & 0xFF));
            ramp_converted.push_back(uint8_t((v >> 8) & 0xFF));
        }
    struct {
        const char* label;
        const std::vector<uint8_t>& wav;
        bool takes_file_format;
        int length_ms;
        int rate, channels, bits;
        std::vector<uint8_t> heard;
    } const cases[] = {
        {"16-bit in its own format", tone_wav, true, 2000, 8000, 1, 16, data_of(tone_wav)},
        {"8-bit in its own format", ramp_wav, true, 2560, 8000, 1, 8, data_of(ramp_wav)},
        {"8-bit converted", ramp_wav, false, 2560, 48000, 2, 16, ramp_converted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir_.file("played.wav");
        WriteFileBytes(path, c.wav);
        layer_test::TEST_AUDIO_SINK sink;
        sink.takes_file_format = c.takes_file_format;
        layer_test::UseTestAudioSink(sink);
        MCIDEVICEID id = Open(path);
        ASSERT_NE(id, 0u);
        // The notices are compared below as a whole list, so one left from the previous case would
        // fail this one.
        layer_test::ClearMessageLog();
        const int64_t start = layer_test::Now();
        ASSERT_EQ(Play(id), 0u);
        int64_t ended = -1;
        // Polls every 10 ms for at most 6000 ms, well past the longest play of 2560 ms. If the
        // play never ends, ended stays -1 and fails the lower bound.
        for (int step = 0; step < 600 && ended < 0; ++step) {
            layer_test::Advance(10);
            if (Status(id, MCI_STATUS_MODE) != DWORD_PTR(MCI_MODE_PLAY))
                ended = layer_test::Now() - start;
        }
        // A play that ended once the sink had taken its last frame would be about 200 ms early,
        // near 1800 for the 2000 ms tone, and fail here.
        EXPECT_GE(ended, c.length_ms);
        EXPECT_LE(ended, c.length_ms + 50);
        EXPECT_EQ(Status(id, MCI_STATUS_POSITION), DWORD_PTR(c.length_ms));
        EXPECT_EQ(Notices(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
        const layer_test::TEST_AUDIO_PLAYED played = layer_test::TestAudioPlayed();
        EXPECT_EQ(played.rate, c.rate);
        EXPECT_EQ(played.channels, c.channels);
        EXPECT_EQ(played.bits, c.bits);
        EXPECT_EQ(played.bytes.size(), c.heard.size());
        EXPECT_TRUE(played.bytes == c.heard);
        EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    }
}

// The length itself is a valid place and one past it is not: 2345 is accepted, 2346 is refused,
// and the refusal leaves the position at 1200.
TEST_F(MciTest, SeekWhileStoppedMovesThePositionAndRefusesPlacesOutsideTheFile)
{
    MCIDEVICEID id = Open(path_);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(SeekTo(id, 1200), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1200u);
    EXPECT_EQ(SeekTo(id, 2346), DWORD(MCIERR_OUTOFRANGE));
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1200u);
    EXPECT_EQ(SeekTo(id, 2345), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, 0), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);

    // Playing from a seek position: 500 + 300 ms of clock; a stop keeps where it got to.
    EXPECT_EQ(SeekTo(id, 500), 0u);
    ASSERT_EQ(Play(id), 0u);
    layer_test::Advance(300);
    EXPECT_EQ(mciSendCommandA(id, MCI_STOP, MCI_WAIT, 0), 0u);
    layer_test::Advance(300);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 800u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_STOP));
}

TEST_F(MciTest, ACommandThatCutsAPendingNoticeDeliversItAsAbortedOrSuperseded)
{
    struct ROW {
        const char* label;
        UINT command;
        DWORD_PTR flags;
        WPARAM expected;
    };
    // The first three commands ask for no notice of their own, so the one found belongs to the
    // play they cut. In the last row the second play has its own notice still to come.
    const ROW rows[] = {
        {"stop", MCI_STOP, MCI_WAIT, MCI_NOTIFY_ABORTED},
        {"seek", MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, MCI_NOTIFY_ABORTED},
        {"close", MCI_CLOSE, MCI_WAIT, MCI_NOTIFY_ABORTED},
        {"new notifying play", MCI_PLAY, MCI_NOTIFY, MCI_NOTIFY_SUPERSEDED},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        layer_test::ClearMessageLog();
        MCIDEVICEID id = Open(path_);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(Play(id), 0u);
        layer_test::Advance(100);
        MCI_PLAY_PARMS parms;  // large enough for every record used here
        parms.dwCallback = reinterpret_cast<DWORD_PTR>(window_);
        EXPECT_EQ(mciSendCommandA(id, row.command, row.flags, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
        layer_test::Pump();
        auto notices = Of(window_, MM_MCINOTIFY);
        ASSERT_GE(notices.size(), 1u);
        EXPECT_EQ(notices[0].wParam, row.expected);
        EXPECT_EQ(notices[0].lParam, LPARAM(id));
        // The result is ignored because in the close row the ID is already gone. In the last row
        // this ends the second play.
        mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0);
    }
}

TEST_F(MciTest, OpensByContentAndRefusesWhatItCannotPlay)
{
    WriteFileBytes(dir_.file("renamed.dat"), BuildPcmWav(2, 44100, 8, std::vector<int32_t>(2 * 441, 128)));
    WriteFileBytes(dir_.file("text.wav"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    WriteFileBytes(dir_.file("float.wav"),
                   BuildRiff({{"fmt ", FmtBytes(3, 1, 8000, 64)}, {"data", std::vector<uint8_t>(32, 0)}}));
    struct ROW {
        const char* label;
        std::string path;
        MCIERROR expected;
    };
    // A folder does exist, so it counts as an invalid file and not as a missing one.
    const ROW rows[] = {
        {"a WAV file under another name", dir_.file("renamed.dat"), 0},
        {"missing file", dir_.file("none.wav"), MCIERR_FILE_NOT_FOUND},
        {"not a RIFF file", dir_.file("text.wav"), MCIERR_INVALID_FILE},
        {"not PCM", dir_.file("float.wav"), MCIERR_INVALID_FILE},
        {"a folder", dir_.path(), MCIERR_INVALID_FILE},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        MCIERROR e = 0;
        MCIDEVICEID id = Open(row.path, &e);
        EXPECT_EQ(e, row.expected);
        if (!e) {
            EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 10u);  // 441 frames at 44100 Hz
            mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0);
        }
    }
    // path_ is playable, so the device type alone must cause the refusal.
    MCI_OPEN_PARMSA typed;
    typed.lpstrDeviceType = "sequencer";
    typed.lpstrElementName = path_.c_str();
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&typed)),
              DWORD(MCIERR_INVALID_DEVICE_NAME));
    EXPECT_EQ(typed.wDeviceID, 0u);

    // Every command is logged with its result.
    auto log = layer_test::MciLog();
    ASSERT_FALSE(log.empty());
    // Holds only while the refused open above is the last command sent.
    EXPECT_EQ(log.back().command, UINT(MCI_OPEN));
    EXPECT_EQ(log.back().result, DWORD(MCIERR_INVALID_DEVICE_NAME));
}

}  // namespace
