// The arrangement played through the layer's test sink on the virtual clock: what is heard from
// a frame on is the render from that frame, ranges once and in a loop, edits heard soon after
// they are made, and devices that are missing, busy, lost or stalled.
#include "render/CLPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/conversions.h"
#include "platform/controls_test_hooks.h"
#include "platform/test_hooks.h"
#include "render/mix_fixture.h"
#include "render/mixdown.h"
#include "support/wav_builder.h"

namespace {

using fixture::AddClip;
using fixture::AddSource;
using fixture::Format;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { layer_test::EnterTestMode(); }
    void TearDown() override { layer_test::EnterTestMode(); }

    // Three tracks: a stereo ramp with an envelope, a mono source at another rate on a swapped
    // track, and a muted one.
    void BuildProject()
    {
        const int32_t a = AddSource(&model, dir.file("a.wav"), 2, 44100, 16, 88200,
                                    [](int32_t i, int ch) { return (i * 37 + ch * 9000) % 50000 - 25000; });
        const int32_t b = AddSource(&model, dir.file("b.wav"), 1, 22050, 16, 30000,
                                    [](int32_t i, int) { return (i * 101) % 40000 - 20000; });
        CLIP_ENTRY& clip = AddClip(&model, 0, 100, a, 0, 88200);
        fixture::SetCurve(&clip.curve[0], {{0, 0}, {250, 150}, {500, 30}});
        AddClip(&model, 1, 700, b, 500, 29000);
        AddClip(&model, 2, 0, a, 1000, 44100);
        model.tracks[1].swap = 1;
        model.tracks[1].volume[0] = 0.7;
        model.tracks[2].mute = 1;
    }
    // The render's data bytes at the format, for the project's own length.
    std::vector<uint8_t> Render(const PCM_FORMAT& format)
    {
        const std::string path = dir.file("render" + std::to_string(renders++) + ".wav");
        EXPECT_TRUE(Mixdown(&model, path.c_str(), format, ProjectEndMs(model), nullptr, 1));
        std::vector<uint8_t> bytes = ReadFileBytes(path);
        bytes.erase(bytes.begin(), bytes.begin() + 44);
        return bytes;
    }
    // Ticks every 25 ms of the clock until the play is over (or limit_ms passed); the last result.
    CLPlayer::TICK_RESULT RunFor(int limit_ms, const std::function<void(int)>& at = nullptr)
    {
        CLPlayer::TICK_RESULT r = CLPlayer::TICK_PLAYING;
        for (int t = 0; t < limit_ms && r == CLPlayer::TICK_PLAYING; t += 25) {
            if (at) at(t);
            layer_test::Advance(25);
            r = player.Tick(model);
        }
        return r;
    }
    static std::vector<uint8_t> Played() { return layer_test::TestAudioPlayed().bytes; }

    TempDir dir;
    TRACK_DATA_CLASS model;
    CLPlayer player;
    int renders = 0;
};

TEST_F(PlayerTest, WhatIsHeardFromTheCursorIsTheRenderFromThatFrame)
{
    const struct {
        const char* label;
        PCM_FORMAT format;
        int32_t from_ms;
    } cases[] = {
        {"16-bit stereo 44100 from 0", Format(2, 44100, 16), 0},
        {"16-bit stereo 44100 from 1.234 s", Format(2, 44100, 16), 1234},
        {"8-bit mono 8000 from 0.5 s", Format(1, 8000, 8), 500},
        {"16-bit mono 22050 from 1.9 s", Format(1, 22050, 16), 1900},
    };
    BuildProject();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::UseTestAudioSink({});
        const std::vector<uint8_t> whole = Render(c.format);
        const size_t frame = c.format.channels * c.format.bits_per_sample / 8;
        const size_t first = static_cast<size_t>(MsToSamples(c.from_ms, c.format.sample_rate)) * frame;
        ASSERT_EQ(player.Start(model, c.format, c.from_ms, -1, false), CLPlayer::PLAY_STARTED);
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_GT(player.FramesHanded(), 0);  // handed over before the first tick
        int32_t last_heard = c.from_ms;
        CLPlayer::TICK_RESULT r = CLPlayer::TICK_PLAYING;
        for (int t = 0; t < 10000 && r == CLPlayer::TICK_PLAYING; t += 25) {
            layer_test::Advance(25);
            r = player.Tick(model);
            if (r != CLPlayer::TICK_PLAYING) break;
            // The line goes with what has been heard, never with what was handed over.
            EXPECT_GE(player.HeardMs(), last_heard);
            EXPECT_LE(player.FramesHeard(), player.FramesHanded());
            EXPECT_EQ(player.HeardFrame(), MsToSamples(c.from_ms, c.format.sample_rate) + player.FramesHeard());
            last_heard = player.HeardMs();
        }
        EXPECT_EQ(r, CLPlayer::TICK_ENDED);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_TRUE(Played() == std::vector<uint8_t>(whole.begin() + std::ptrdiff_t(first), whole.end()));
    }
}

TEST_F(PlayerTest, ARangePlaysOnceOrOverAndOverUntilStopped)
{
    BuildProject();
    const PCM_FORMAT format = Format(2, 44100, 16);
    const std::vector<uint8_t> whole = Render(format);
    const size_t a = static_cast<size_t>(MsToSamples(800, 44100)) * 4;
    const size_t b = static_cast<size_t>(MsToSamples(1300, 44100)) * 4;
    const std::vector<uint8_t> pass(whole.begin() + std::ptrdiff_t(a), whole.begin() + std::ptrdiff_t(b));

    layer_test::UseTestAudioSink({});
    ASSERT_EQ(player.Start(model, format, 800, 1300, false), CLPlayer::PLAY_STARTED);
    EXPECT_EQ(RunFor(5000), CLPlayer::TICK_ENDED);
    EXPECT_TRUE(Played() == pass);

    // Three passes and a part of the fourth, then the stop: nothing more is played after it.
    layer_test::UseTestAudioSink({});
    ASSERT_EQ(player.Start(model, format, 800, 1300, true), CLPlayer::PLAY_STARTED);
    EXPECT_EQ(RunFor(1600), CLPlayer::TICK_PLAYING);
    EXPECT_LT(player.HeardMs(), 1300);
    EXPECT_GE(player.HeardMs(), 800);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    const std::vector<uint8_t> heard = Played();
    layer_test::Advance(1000);
    EXPECT_EQ(player.Tick(model), CLPlayer::TICK_IDLE);
    EXPECT_EQ(Played().size(), heard.size());
    ASSERT_GT(heard.size(), 3 * pass.size());
    for (size_t i = 0; i < heard.size(); i += pass.size()) {
        const size_t n = std::min(pass.size(), heard.size() - i);
        EXPECT_TRUE(std::equal(heard.begin() + std::ptrdiff_t(i), heard.begin() + std::ptrdiff_t(i + n), pass.begin()))
            << "pass " << i / pass.size();
    }

    // A span without frames plays nothing.
    EXPECT_EQ(player.Start(model, format, 1300, 1300, false), CLPlayer::PLAY_NOTHING);
    EXPECT_EQ(player.Start(model, format, ProjectEndMs(model), -1, false), CLPlayer::PLAY_NOTHING);
    EXPECT_FALSE(player.IsPlaying());
}

// Each edit while playing: the sound is the old render up to some frame and the new one from
// there on, that frame no later than 0.3 s after the edit.
TEST_F(PlayerTest, AnEditIsHeardWithinAFractionOfASecond)
{
    const struct {
        const char* label;
        std::function<void(TRACK_DATA_CLASS*)> edit;
    } cases[] = {
        {"mute", [](TRACK_DATA_CLASS* m) { m->tracks[0].mute = 1; }},
        {"unmute", [](TRACK_DATA_CLASS* m) { m->tracks[2].mute = 0; }},
        {"swap", [](TRACK_DATA_CLASS* m) { m->tracks[1].swap = 0; }},
        {"track volume", [](TRACK_DATA_CLASS* m) { m->tracks[0].volume[1] = 0.25; }},
        {"master volume", [](TRACK_DATA_CLASS* m) { m->master_volume[0] = 1.5; }},
        {"clip moved", [](TRACK_DATA_CLASS* m) { m->tracks[1].clips[0].pos_ms = 300; }},
        {"clip deleted", [](TRACK_DATA_CLASS* m) { m->tracks[0].clips.clear(); }},
    };
    const PCM_FORMAT format = Format(2, 44100, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        model = TRACK_DATA_CLASS{};
        BuildProject();
        const std::vector<uint8_t> before = Render(format);
        layer_test::UseTestAudioSink({});
        ASSERT_EQ(player.Start(model, format, 0, -1, false), CLPlayer::PLAY_STARTED);
        constexpr int EDIT_AT_MS = 600;
        int64_t heard_at_edit = -1;
        EXPECT_EQ(RunFor(10000,
                         [&](int t) {
                             if (t != EDIT_AT_MS) return;
                             heard_at_edit = player.FramesHeard();
                             c.edit(&model);
                         }),
                  CLPlayer::TICK_ENDED);
        const std::vector<uint8_t> edited_render = Render(format);
        const std::vector<uint8_t> heard = Played();
        ASSERT_GT(heard_at_edit, 0);
        // The old render as long as it lasts, then the new one to the end.
        size_t split = 0;
        while (split < heard.size() && split < before.size() && heard[split] == before[split]) ++split;
        split -= split % 4;
        const size_t limit = static_cast<size_t>(heard_at_edit + 44100 * 3 / 10) * 4;
        EXPECT_GE(split, static_cast<size_t>(heard_at_edit) * 4);
        EXPECT_LE(split, limit);
        ASSERT_EQ(heard.size(), edited_render.size());
        EXPECT_TRUE(std::equal(heard.begin() + std::ptrdiff_t(split), heard.end(), edited_render.begin() + std::ptrdiff_t(split)));
    }
}

TEST_F(PlayerTest, AMissingBusyLostOrStalledDeviceEndsThePlay)
{
    BuildProject();
    const PCM_FORMAT format = Format(2, 44100, 16);
    // No device at all (test mode without the test sink), and one that will not start.
    ASSERT_EQ(player.Start(model, format, 0, -1, false), CLPlayer::PLAY_NO_OUTPUT);
    EXPECT_FALSE(player.IsPlaying());
    layer_test::TEST_AUDIO_SINK busy;
    busy.refuses_start = true;
    layer_test::UseTestAudioSink(busy);
    EXPECT_EQ(player.Start(model, format, 0, -1, false), CLPlayer::PLAY_NO_OUTPUT);
    EXPECT_FALSE(player.IsPlaying());

    const struct {
        const char* label;
        int64_t fails_after_ms;
        int64_t stalls_after_ms;
        int ends_by_ms;
    } cases[] = {
        {"lost after 0.3 s", 300, -1, 400},
        {"stalled after 0.3 s", -1, 300, 300 + CLPlayer::AHEAD_MS + 1000 + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::TEST_AUDIO_SINK sink;
        sink.fails_after_ms = c.fails_after_ms;
        sink.stalls_after_ms = c.stalls_after_ms;
        layer_test::UseTestAudioSink(sink);
        ASSERT_EQ(player.Start(model, format, 0, -1, false), CLPlayer::PLAY_STARTED);
        const int64_t start = layer_test::Now();
        EXPECT_EQ(RunFor(5000), CLPlayer::TICK_FAILED);
        EXPECT_LE(layer_test::Now() - start, c.ends_by_ms);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_EQ(player.Tick(model), CLPlayer::TICK_IDLE);
    }
}

// Every clip deleted while playing: what was handed over plays out and the play ends as played,
// also where the device's position stops short of the last frame handed, as a sound server's may.
TEST_F(PlayerTest, AnArrangementEmptiedWhilePlayingEndsThePlayAsPlayed)
{
    BuildProject();
    const PCM_FORMAT format = Format(2, 44100, 16);
    layer_test::TEST_AUDIO_SINK sink;
    sink.stalls_after_ms = 700;
    layer_test::UseTestAudioSink(sink);
    ASSERT_EQ(player.Start(model, format, 0, -1, false), CLPlayer::PLAY_STARTED);
    const int64_t start = layer_test::Now();
    EXPECT_EQ(RunFor(5000,
                     [&](int t) {
                         if (t != 600) return;
                         for (TRACK_ENTRY& track : model.tracks) track.clips.clear();
                     }),
              CLPlayer::TICK_ENDED);
    EXPECT_LE(layer_test::Now() - start, 700 + 500 + 100);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(PlayerTest, ADeviceThatRefusesTheFormatHearsItConverted)
{
    BuildProject();
    layer_test::TEST_AUDIO_SINK sink;
    sink.takes_file_format = false;  // 48000 Hz stereo 16-bit only
    layer_test::UseTestAudioSink(sink);
    ASSERT_EQ(player.Start(model, Format(1, 8000, 8), 0, -1, false), CLPlayer::PLAY_STARTED);
    EXPECT_EQ(RunFor(10000), CLPlayer::TICK_ENDED);
    const layer_test::TEST_AUDIO_PLAYED played = layer_test::TestAudioPlayed();
    EXPECT_EQ(played.rate, 48000);
    const std::vector<uint8_t> whole = Render(Format(1, 8000, 8));
    // Each 8-bit level u of the mix as (u - 128) x 256, six times over, on both channels.
    ASSERT_GE(played.bytes.size() / 4, whole.size() * 6 - 6);
    for (size_t i = 0; i < whole.size() * 6 - 6; i += 97) {
        const int16_t left = static_cast<int16_t>(played.bytes[4 * i] | (played.bytes[4 * i + 1] << 8));
        const int16_t right = static_cast<int16_t>(played.bytes[4 * i + 2] | (played.bytes[4 * i + 3] << 8));
        EXPECT_EQ(left, (whole[i / 6] - 128) * 256) << i;
        EXPECT_EQ(right, left) << i;
    }
}

}  // namespace
