// The output window's popup commands, run on a real output window: the popup point comes from a
// right press, the parameter and volume dialogs are answered through their controls, and the
// project is checked afterwards. The span and length rules are checked from tables on their own.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/track_data.h"
#include "output_fixture.h"
#include "platform/dialog_test_hooks.h"
#include "views/output_commands.h"

namespace {

using layer_test::DIALOG_SCRIPT;

// The three points are {0, level}, {250, level / 2} and {500, level}, so Curve(80) holds the
// levels 80, 40, 80 and Curve(40) holds 40, 20, 40. The two differ at each point, which lets a
// test notice envelopes that were exchanged between clip.curve[0] and clip.curve[1].
VOLUME_CURVE Curve(int32_t level)
{
    VOLUME_CURVE curve;
    curve.count = 3;
    curve.points[0] = {0, level};
    curve.points[1] = {250, level / 2};
    curve.points[2] = {500, level};
    return curve;
}

// All CURVE_MAX_POINTS slots are compared, not just the first count, so two curves with the same
// visible points still differ if their unused slots do.
bool SameCurve(const VOLUME_CURVE& a, const VOLUME_CURVE& b)
{
    if (a.count != b.count) return false;
    for (int i = 0; i < CURVE_MAX_POINTS; ++i)
        if (a.points[i].pos != b.points[i].pos || a.points[i].level != b.points[i].level) return false;
    return true;
}

// The order is that of the clip list, not of time. A moved clip is therefore expected at the end,
// as in {6000, 1500}. The track index is not checked here.
std::vector<int32_t> Positions(int32_t track)
{
    std::vector<int32_t> positions;
    for (const CLIP_ENTRY& clip : g_track_data.tracks[track].clips) positions.push_back(clip.pos_ms);
    return positions;
}

// Only the source, place and length are set; the other members stay as CLIP_ENTRY makes them. That
// is enough for the length and span rules, which are tested without a window.
CLIP_ENTRY ClipOf(int32_t source, int32_t pos_ms, uint32_t frames)
{
    CLIP_ENTRY clip;
    clip.source = source;
    clip.pos_ms = pos_ms;
    clip.length = frames;
    return clip;
}

TEST(ClipLengthMs, FramesOfTheSourceRateInWholeMilliseconds)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    // The loop order gives the slot numbers that the source column below uses: slot 0 runs at 1000
    // Hz, slot 1 at 44100 Hz and slot 2 has rate 0. Slot 3 is then the first one past the end.
    for (uint32_t rate : {1000u, 44100u, 0u}) {
        WAVE_ENTRY source;
        source.format.sample_rate = rate;
        model.sources.push_back(source);
    }
    const struct {
        const char* label;
        int32_t source;
        uint32_t frames;
        int32_t expected;
    } rows[] = {
        {"1000 Hz, a frame a millisecond", 0, 1234, 1234},
        {"44100 frames at 44100 Hz", 1, 44100, 1000},
        {"one frame short truncates", 1, 44099, 999},  // 999.977...
        {"rate 0", 2, 500, 0},
        {"source past the slots", 3, 500, 0},
        {"negative source", -1, 500, 0},
    };
    for (const auto& row : rows) {
        // The clip starts at 100 ms, yet no expected value contains those 100 ms: the result is a
        // length, not an end position.
        CLIP_ENTRY clip = ClipOf(row.source, 100, row.frames);
        model.tracks[0].clips = {clip};
        EXPECT_EQ(ClipLengthMs(model, 0, 0), row.expected) << row.label;
    }
    // The model has one track with one clip, so index 1 is the first past the end in both
    // directions. Bad indexes must give 0 rather than reach into the lists.
    EXPECT_EQ(ClipLengthMs(model, 1, 0), 0) << "track past the last";
    EXPECT_EQ(ClipLengthMs(model, -1, 0), 0) << "negative track";
    EXPECT_EQ(ClipLengthMs(model, 0, 1), 0) << "clip past the last";
    EXPECT_EQ(ClipLengthMs(model, 0, -1), 0) << "negative clip";
}

// A clip blocks the span a .. b when a <= its end and b > its start. For A at 1000 .. 2000, a span
// 0 .. 1000 is free, while 2000 .. 3000 is refused because the end itself still counts as taken.
// The empty span 1500 .. 1500 also meets both conditions and is refused.
TEST(IsSpanFree, ANewClipMayEndWhereAnotherBeginsButNotBeginWhereItEnds)
{
    TRACK_DATA_CLASS model;
    ASSERT_TRUE(model.AddTrack());
    ASSERT_TRUE(model.AddTrack());
    WAVE_ENTRY source;
    // At 1000 Hz a frame lasts one millisecond, so the lengths given to ClipOf can be read
    // directly as milliseconds.
    source.format.sample_rate = 1000;
    model.sources.push_back(source);
    // Track 0: A at 1000 .. 2000, B at 5000 .. 5500. Track 1 holds a clip at the same place as A.
    model.tracks[0].clips = {ClipOf(0, 1000, 1000), ClipOf(0, 5000, 500)};
    // This twin of A makes the skip rows meaningful: skipping clip 0 of track 1 must not free the
    // same place on track 0, as it would if only the clip index were compared.
    model.tracks[1].clips = {ClipOf(0, 1000, 1000)};
    const struct {
        const char* label;
        int32_t track;
        int64_t a, b;
        // A clip is left out of the check only when both numbers name it; a move uses this to
        // ignore the clip being moved. With -1 as the track nothing is skipped, whatever the clip
        // index says.
        int32_t skip_track, skip_clip;
        bool free;
    } rows[] = {
        {"before everything", 0, 0, 500, -1, -1, true},
        {"ends where A begins", 0, 0, 1000, -1, -1, true},
        {"ends 1 ms inside A", 0, 0, 1001, -1, -1, false},
        {"begins where A ends", 0, 2000, 3000, -1, -1, false},
        {"begins 1 ms after A ends", 0, 2001, 3000, -1, -1, true},
        {"inside A", 0, 1200, 1300, -1, -1, false},
        {"empty span inside A", 0, 1500, 1500, -1, -1, false},
        {"covers A", 0, 500, 2500, -1, -1, false},
        {"from after A up to B", 0, 2001, 5000, -1, -1, true},
        {"inside B, the second clip", 0, 5100, 5200, -1, -1, false},
        {"A skipped", 0, 1200, 1300, 0, 0, true},
        {"skip names another track", 0, 1200, 1300, 1, 0, false},
        {"skip track -1 skips nothing", 0, 1200, 1300, -1, 0, false},
        {"A skipped, B still counts", 0, 1200, 5100, 0, 0, false},
        {"track past the last", 2, 0, 10, -1, -1, false},
        {"negative track", -1, 0, 10, -1, -1, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsSpanFree(model, row.track, row.a, row.b, row.skip_track, row.skip_clip), row.free) << row.label;
}

// The length in seconds is rounded up to hundredths, so the offered interval is never shorter than
// the clip. 22051 frames at 44100 Hz last 0.50002... s and give 0.51, while a length that is
// already whole hundredths, such as 1.100 s, must not be pushed up to 1.11.
TEST(MinimumRepeatInterval, LengthRaisedToTheNextHundredth)
{
    const struct {
        const char* label;
        uint32_t frames;
        int64_t rate;
        double expected;
    } rows[] = {
        {"1.234 s", 1234, 1000, 1.24},
        {"whole second", 1000, 1000, 1.0},
        {"1.100 s, whole hundredths", 1100, 1000, 1.1},
        {"1.001 s", 1001, 1000, 1.01},
        {"half a second at 44100 Hz", 22050, 44100, 0.5},
        {"one frame over half a second", 22051, 44100, 0.51},
        {"a single frame", 1, 44100, 0.01},
        {"no frames", 0, 1000, 0.0},
        {"rate 0", 1000, 0, 0.0},
    };
    // EXPECT_EQ on doubles is exact, so the result has to be the very double that the literal
    // stands for, not one that is merely close.
    for (const auto& row : rows) EXPECT_EQ(MinimumRepeatInterval(row.frames, row.rate), row.expected) << row.label;
}

// Rounding up must forgive the error of the multiplication: 2.007 × 1000 lies just above 2007 as a
// double, and a bare ceil would make 2008 of it. A real fraction still counts, so 1.2341 s is
// 1234.1 ms and becomes 1235.
TEST(IntervalSecondsToMs, TypedSecondsGoUpToWholeMilliseconds)
{
    const struct {
        const char* label;
        double seconds;
        int64_t expected;
    } rows[] = {
        {"1.240", 1.24, 1240},
        {"2.007, whose product lies just above 2007", 2.007, 2007},
        {"a fourth decimal goes up", 1.2341, 1235},
        {"a tenth of a millisecond", 0.0001, 1},
        {"whole second", 1.0, 1000},
        {"zero", 0.0, 0},
        {"negative", -1.0, 0},
        {"NaN", std::nan(""), 0},
        {"infinity is held", std::numeric_limits<double>::infinity(), 1000000000000000},
    };
    // NaN and infinity need an answer of their own because converting them to an integer is
    // undefined in C++. The ceiling of 10^15 also leaves room in int64 for multiplying by a copy
    // count of up to about 9200.
    for (const auto& row : rows) EXPECT_EQ(IntervalSecondsToMs(row.seconds), row.expected) << row.label;
}

// TearDown walks this list to take the handlers away again, so a command added to the tests has to
// be added here as well.
constexpr UINT COMMANDS[] = {ID_CLIP_COPY_MOVE, ID_CLIP_REPEAT, ID_CLIP_DELETE, ID_CLIP_VOLUME, ID_TRACK_SHIFT,
                             ID_TRACK_CLEAR,    ID_TRACK_VOLUME, ID_ALL_SHIFT,  ID_MASTER_VOLUME};

// Rows of the three tracks: y 20 .. 89, 90 .. 159, 160 .. 229. At 1000 Hz and 0.05 px/ms, x = pos_ms × 0.05 + 21.
constexpr int TRACK_Y[] = {50, 120, 190};

// Each test starts from the same three tracks, places the popup point with a right press and sends
// the command. Since g_track_data and g_program are globals, the tests compare them directly
// afterwards. Tests with several rows call Arrange again for each row that may change the project.
class OutputCommandsTest : public OutputWindowTest {
protected:
    void SetUp() override
    {
        OutputWindowTest::SetUp();
        Open();
        // This has to come before Arrange, whose clips refer to the source by the index returned
        // here.
        source = AddSource(MakeSource(1, 8, 1000, 1, 100000, {}));
        InstallOutputCommands();
        Arrange();
    }
    void TearDown() override
    {
        // The handlers are set per command and not per window, so without this they would stay in
        // place for whatever test runs next.
        for (UINT command : COMMANDS) CLWindow1::SetCommandHandler(command, nullptr);
        OutputWindowTest::TearDown();
    }
    // Track 0: X at 1000 ms (1000 frames from frame 7, x 71 .. 121) with its own envelopes, Y at
    // 6000 ms (x 321 .. 371). Track 1: L at 3000 ms, 2000 frames (x 171 .. 271). Track 2 empty.
    void Arrange()
    {
        // Arrange is also called between the rows of a table, so clips left by the row before have
        // to go first.
        for (TRACK_ENTRY& track : g_track_data.tracks) track.clips.clear();
        Place(0, MakeClip(source, 1000, 7, 1000));
        Place(0, MakeClip(source, 6000, 0, 1000));
        Place(1, MakeClip(source, 3000, 0, 2000));
        // The reference is taken after the last Place on track 0, because adding a clip to the
        // list may move the ones already in it.
        CLIP_ENTRY& x = g_track_data.tracks[0].clips[0];
        x.curve[0] = Curve(80);
        x.curve[1] = Curve(40);
        x.reserved = 0.25;
        // Selection and modified flag are reset last, after the placing, so that whatever a test
        // finds in them comes from the press or the command.
        g_track_data.sel_track = -1;
        g_program.modified = false;
    }
    // A right press at (x, y) sets the popup point (the menu is dismissed), then the command comes
    // as the menu would send it.
    void Command(int x, int y, UINT command)
    {
        // The answer has to be waiting before the press, since the press is what brings up the
        // menu.
        layer_test::AnswerPopupMenu(0);
        Click(x, y, 2);
        // SendMessageA returns only after the window has handled the message, so a test has to
        // register its dialog script with OnDialog before it calls Command.
        EXPECT_EQ(SendMessageA(Out(), WM_COMMAND, MAKEWPARAM(command, 0), 0), 0);
        layer_test::Pump();
    }
    // The value 0.25 is exact in binary, so reserved can be compared with plain equality. It shows
    // that a copy takes over the whole clip and not just the members the dialogs edit.
    void ExpectEnvelopesOfX(const CLIP_ENTRY& clip, const char* label)
    {
        EXPECT_TRUE(SameCurve(clip.curve[0], Curve(80))) << label;
        EXPECT_TRUE(SameCurve(clip.curve[1], Curve(40))) << label;
        EXPECT_EQ(clip.reserved, 0.25) << label;
    }
    int32_t source = 0;
};

TEST_F(OutputCommandsTest, CopyMoveDialogOpensOnTheClipAndCancelChangesNothing)
{
    // The fields start from the clip under the point: X lies on track 0 at 1000 ms, shown as
    // seconds with three decimals, and copying is the default.
    layer_test::OnDialog(DIALOG_COPY_MOVE, [](DIALOG_SCRIPT& d) {
        EXPECT_EQ(d.Text(IDC_COPY_TRACK), "0");
        EXPECT_EQ(d.Text(IDC_COPY_POSITION), "1.000");
        EXPECT_FALSE(d.Checked(IDC_COPY_MOVE));
        d.Click(IDCANCEL);
    });
    // x = 90 is (90 - 21) / 0.05 = 1380 ms, well inside X, which covers 1000 .. 2000 ms.
    Command(90, TRACK_Y[0], ID_CLIP_COPY_MOVE);
    ASSERT_EQ(layer_test::DialogRecords().size(), 1u);
    EXPECT_EQ(layer_test::DialogRecords()[0].title, "ﾃﾞｰﾀｺﾋﾟｰ/移動");
    EXPECT_EQ(Positions(0), (std::vector<int32_t>{1000, 6000}));
    EXPECT_EQ(layer_test::BeepCount(), 0);
    EXPECT_FALSE(g_program.modified);

    // No clip under the point: no dialog.
    Command(150, TRACK_Y[0], ID_CLIP_COPY_MOVE);
    EXPECT_EQ(layer_test::DialogRecords().size(), 1u);
}

TEST_F(OutputCommandsTest, CopyOrMoveLandsOnAFreeSpanOrBeeps)
{
    using P = std::vector<int32_t>;
    // X is 1000 ms long, so a copy to 2000 ms ends at 3000, just where L begins, and is allowed;
    // one to 5000 ms begins where L ends and is refused. At 1500 ms on track 0 a copy collides
    // with X, but a move succeeds because X itself is left out of the check.
    const struct {
        const char* label;
        const char* track;
        const char* seconds;
        bool move;
        bool beep;
        P track0, track1, track2;
        // A copy leaves the selection on X. A move takes it along to the clip's new index: moving
        // X within track 0 removes it from index 0 and appends it behind Y, hence (0, 1).
        int32_t sel_track, sel_clip;  // the press selected X, (0, 0)
    } rows[] = {
        {"copy ending where L begins", "1", "2.000", false, false, {1000, 6000}, {3000, 2000}, {}, 0, 0},
        {"copy beginning where L ends", "1", "5.000", false, true, {1000, 6000}, {3000}, {}, 0, 0},
        {"copy 1 ms after L ends", "1", "5.001", false, false, {1000, 6000}, {3000, 5001}, {}, 0, 0},
        {"copy inside the longer L", "1", "3.500", false, true, {1000, 6000}, {3000}, {}, 0, 0},
        {"copy over X itself", "0", "1.500", false, true, {1000, 6000}, {3000}, {}, 0, 0},
        {"move over its own old place", "0", "1.500", true, false, {6000, 1500}, {3000}, {}, 0, 1},
        {"move within the track", "0", "3.000", true, false, {6000, 3000}, {3000}, {}, 0, 1},
        {"move to another track", "2", "0.250", true, false, {6000}, {3000}, {250}, 2, 0},
        {"move inside L", "1", "4.000", true, true, {1000, 6000}, {3000}, {}, 0, 0},
        {"negative time lands at 0", "2", "-5.000", false, false, {1000, 6000}, {3000}, {0}, 0, 0},
        {"track past the last", "3", "0.000", false, true, {1000, 6000}, {3000}, {}, 0, 0},
        {"negative track", "-1", "0.000", true, true, {1000, 6000}, {3000}, {}, 0, 0},
        // Positions are int32 ms: 2147482000 + 1000 fits below 2147483647, 2147483000 + 1000 does not.
        {"ending just inside the range", "2", "2147482.000", false, false, {1000, 6000}, {3000}, {2147482000}, 0, 0},
        {"ending past the range", "2", "2147483.000", false, true, {1000, 6000}, {3000}, {}, 0, 0},
    };
    for (const auto& row : rows) {
        Arrange();
        // The counter runs on over all rows, so each row looks at the difference.
        const int beeps = layer_test::BeepCount();
        layer_test::OnDialog(DIALOG_COPY_MOVE, [&](DIALOG_SCRIPT& d) {
            d.SetText(IDC_COPY_TRACK, row.track);
            d.SetText(IDC_COPY_POSITION, row.seconds);
            if (row.move) d.Click(IDC_COPY_MOVE);
            d.Click(IDOK);
        });
        Command(90, TRACK_Y[0], ID_CLIP_COPY_MOVE);
        EXPECT_EQ(layer_test::BeepCount() - beeps, row.beep ? 1 : 0) << row.label;
        // A refused copy or move must leave the project unmarked, and a successful one must mark
        // it.
        EXPECT_EQ(g_program.modified, !row.beep) << row.label;
        EXPECT_EQ(Positions(0), row.track0) << row.label;
        EXPECT_EQ(Positions(1), row.track1) << row.label;
        EXPECT_EQ(Positions(2), row.track2) << row.label;
        EXPECT_EQ(g_track_data.sel_track, row.sel_track) << row.label;
        EXPECT_EQ(g_track_data.sel_clip, row.sel_clip) << row.label;
        // A refused row has no new clip to look at, and some of these rows name track 3 or -1,
        // which would index outside the tracks below.
        if (row.beep) continue;
        // The new clip is the last of its destination and carries X's data and envelopes.
        const CLIP_ENTRY& added = g_track_data.tracks[std::stoi(row.track)].clips.back();
        EXPECT_EQ(added.source, source) << row.label;
        EXPECT_EQ(added.first_frame, 7) << row.label;
        EXPECT_EQ(added.length, 1000u) << row.label;
        ExpectEnvelopesOfX(added, row.label);
    }
}

TEST_F(OutputCommandsTest, ContinuousCopyOffersTheMinimumIntervalAndSkipsCopiesThatDoNotFit)
{
    using P = std::vector<int32_t>;
    // Each copy is tried at origin + k × interval and skipped if the span is taken. With 1000 ms
    // clips and an interval of 1.000 s, 1500 is refused because the origin ends there, 2500 is
    // free, 3500 is refused because the copy at 2500 ends there, and 4500 is free. At 1.240 s a
    // 1234 ms clip leaves a gap of 6 ms, so all five copies fit.
    const struct {
        const char* label;
        uint32_t frames;
        const char* offered;
        const char* count;
        const char* interval;  // null: keep the offered one
        bool modified;
        P positions;
    } rows[] = {
        // 500 + k × 1240
        {"1.234 s, five copies", 1234, "1.240", "5", nullptr, true, {500, 1740, 2980, 4220, 5460, 6700}},
        // Copies at 1500 and 3500 would begin where the one before ends.
        {"whole hundredths refuse every second copy", 1000, "1.000", "4", nullptr, true, {500, 2500, 4500}},
        {"1.100 s is offered as it is", 1100, "1.100", "3", nullptr, true, {500, 2700}},
        {"a longer interval", 1000, "1.000", "3", "1.500", true, {500, 2000, 3500, 5000}},
        {"below the minimum", 1234, "1.240", "3", "1.239", false, {500}},
        {"no copies", 1000, "1.000", "0", nullptr, false, {500}},
        {"interval 0", 1000, "1.000", "3", "0", false, {500}},
        // 500 + 3 × 10^9 lies past the int32 range of positions.
        {"copies stop at the last position", 1000, "1.000", "5", "1000000.000", true, {500, 1000000500, 2000000500}},
    };
    for (const auto& row : rows) {
        for (TRACK_ENTRY& track : g_track_data.tracks) track.clips.clear();
        // The first frame 3 differs from the start of the source, so a copy that lost its offset
        // would show in the loop over the clips.
        Place(2, MakeClip(source, 500, 3, row.frames));  // x 46 ..
        CLIP_ENTRY& origin = g_track_data.tracks[2].clips[0];
        origin.curve[0] = Curve(80);
        origin.curve[1] = Curve(40);
        origin.reserved = 0.25;
        g_program.modified = false;
        std::string offered, count;
        layer_test::OnDialog(DIALOG_REPEAT, [&](DIALOG_SCRIPT& d) {
            // Both fields are read before anything is typed; afterwards they would hold the test's
            // own values.
            offered = d.Text(IDC_REPEAT_INTERVAL);
            count = d.Text(IDC_REPEAT_COUNT);
            d.SetText(IDC_REPEAT_COUNT, row.count);
            // Leaving the field alone also checks that the offered text is accepted when it is
            // read back and compared with the minimum.
            if (row.interval) d.SetText(IDC_REPEAT_INTERVAL, row.interval);
            d.Click(IDOK);
        });
        Command(60, TRACK_Y[2], ID_CLIP_REPEAT);
        EXPECT_EQ(offered, row.offered) << row.label;
        EXPECT_EQ(count, "1") << row.label;
        EXPECT_EQ(Positions(2), row.positions) << row.label;
        EXPECT_EQ(g_program.modified, row.modified) << row.label;
        for (const CLIP_ENTRY& clip : g_track_data.tracks[2].clips) {
            EXPECT_EQ(clip.first_frame, 3) << row.label;
            EXPECT_EQ(clip.length, row.frames) << row.label;
            ExpectEnvelopesOfX(clip, row.label);
        }
        // The origin stays where it is, and so does the selection on it.
        EXPECT_EQ(g_track_data.sel_track, 2) << row.label;
        EXPECT_EQ(g_track_data.sel_clip, 0) << row.label;
    }
    // Copies that do not fit, and intervals below the minimum, are passed over silently, unlike a
    // refused copy or move, which beeps.
    EXPECT_EQ(layer_test::BeepCount(), 0);
}

// Copies among other clips of the track: each lands where IsSpanFree, asked copy after copy
// with the copies placed before it, lets it.
TEST_F(OutputCommandsTest, ContinuousCopyAmongOtherClipsPlacesWhatIsSpanFreeAllows)
{
    // Fixed seeds make the clips the same on each run, so a failing seed can be repeated.
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (TRACK_ENTRY& track : g_track_data.tracks) track.clips.clear();
        Place(2, MakeClip(source, 500, 0, 1234));  // the origin, under x 60
        uint32_t noise = seed * 2654435761u;
        // A linear congruential generator on wrapping 32-bit arithmetic. The low bits of such a
        // generator repeat after short periods, so the lowest eight are dropped before the
        // remainder is taken.
        auto next = [&](uint32_t n) {
            noise = noise * 1664525u + 1013904223u;
            return (noise >> 8) % n;
        };
        for (int k = 0; k < 60; ++k) {
            // Mostly short clips, now and then a long one, some touching a copy's place exactly.
            const uint32_t frames = next(8) == 0 ? 5000 + next(20000) : 1 + next(2000);
            // One clip in four or so is placed so that it ends exactly at 500 + 1240 × n, where a
            // copy would begin. That is the edge at which IsSpanFree refuses: with n = 2 the clip
            // ends at 2980, and the second copy must be skipped.
            const int32_t pos = next(4) == 0 ? static_cast<int32_t>(500 + 1240 * (2 + next(300)) - frames) :
                                               static_cast<int32_t>(3000 + next(380000));
            // Clips go straight into the list without any check, so they may overlap each other;
            // the command has to cope with clips that are neither sorted nor apart.
            g_track_data.tracks[2].clips.push_back(MakeClip(source, pos, 0, frames));
        }
        // The model is copied before the command runs, so the expected result is built up
        // separately from the real one.
        TRACK_DATA_CLASS expected = g_track_data;
        // 1240 ms is the interval the dialog offers for 1234 frames at 1000 Hz; the script below
        // changes only the count.
        const int64_t step = 1240;
        const int64_t span = ClipLengthMs(expected, 2, 0);
        // The origin is held by value, because AddClip lets the list grow while the loop still
        // needs it.
        const CLIP_ENTRY origin = expected.tracks[2].clips[0];
        for (int64_t k = 1, p = 500 + step; k <= 400; ++k, p += step) {
            // The question is put to the model that already holds the earlier copies, and nothing
            // is skipped, so the origin and those copies count as obstacles too.
            if (!IsSpanFree(expected, 2, p, p + span, -1, -1)) continue;
            CLIP_ENTRY copy = origin;
            copy.pos_ms = static_cast<int32_t>(p);
            ASSERT_TRUE(expected.AddClip(2, &copy));
        }
        layer_test::OnDialog(DIALOG_REPEAT, [&](DIALOG_SCRIPT& d) {
            d.SetText(IDC_REPEAT_COUNT, "400");
            d.Click(IDOK);
        });
        Command(60, TRACK_Y[2], ID_CLIP_REPEAT);
        std::vector<int32_t> want;
        for (const CLIP_ENTRY& clip : expected.tracks[2].clips) want.push_back(clip.pos_ms);
        // The lists are compared in order, so the copies must also be appended in the sequence in
        // which they were tried, after the other clips.
        EXPECT_EQ(Positions(2), want) << "seed " << seed;
        EXPECT_EQ(g_track_data.tracks[2].end_ms, expected.tracks[2].end_ms) << "seed " << seed;
    }
}

// The length shown by the view is worked out from the drawn width, which is cut to whole pixels.
// It is therefore 7920 and not 6700 + 1234 = 7934.
TEST_F(OutputCommandsTest, ContinuousCopyUpdatesTheLength)
{
    for (TRACK_ENTRY& track : g_track_data.tracks) track.clips.clear();
    Place(2, MakeClip(source, 500, 0, 1234));
    layer_test::OnDialog(DIALOG_REPEAT, [](DIALOG_SCRIPT& d) {
        d.SetText(IDC_REPEAT_COUNT, "5");
        d.Click(IDOK);
    });
    Command(60, TRACK_Y[2], ID_CLIP_REPEAT);
    // The last copy at 6700 ms is trunc(1234 × 0.05) = 61 px wide, 61 / 0.05 = 1220 ms.
    EXPECT_EQ(output->View()->length_ms, 7920u);
}

TEST_F(OutputCommandsTest, ShiftsMoveTheEarliestClipToAPositionOrByAnAmountNeverBeforeZero)
{
    using P = std::vector<int32_t>;
    // All clips concerned move by one common distance, so their gaps stay. To a position, the
    // distance is typed value minus earliest start: 2500 - 1000 = 1500 turns {1000, 6000} into
    // {2500, 7500}. By an amount, it is the typed value, held back so that the earliest clip stops
    // at 0: -3000 becomes -1000.
    const struct {
        const char* label;
        UINT command;
        // The height of the press picks the track. x = 150 is 2580 ms, which is empty on all three
        // tracks, so these commands are shown to need no clip under the point.
        int y;
        const char* title;
        const char* offered;
        bool amount;
        const char* typed;
        P track0, track1;
    } rows[] = {
        {"track 0 to position 0", ID_TRACK_SHIFT, TRACK_Y[0], "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:0)", "1.000", false, "0", {0, 5000}, {3000}},
        {"track 0 to 2.5 s", ID_TRACK_SHIFT, TRACK_Y[0], "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:0)", "1.000", false, "2.500", {2500, 7500}, {3000}},
        {"track 0 back by 3 s stops at 0", ID_TRACK_SHIFT, TRACK_Y[0], "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:0)", "1.000", true, "-3.000", {0, 5000}, {3000}},
        {"track 0 on by 0.5 s", ID_TRACK_SHIFT, TRACK_Y[0], "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:0)", "1.000", true, "0.500", {1500, 6500}, {3000}},
        {"track 1 to position 0", ID_TRACK_SHIFT, TRACK_Y[1], "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:1)", "3.000", false, "0", {1000, 6000}, {0}},
        // The earliest start of all is X's 1000 ms.
        {"all back by 3 s stops at 0", ID_ALL_SHIFT, TRACK_Y[2], "全てのﾃﾞｰﾀｼﾌﾄ", "1.000", true, "-3.000", {0, 5000}, {2000}},
        // The latest end, 7000 ms, may go up to 2147483647: by 2147476647 at most.
        {"track 0 on by more than positions hold", ID_TRACK_SHIFT, TRACK_Y[0], "ﾄﾗｯｸﾃﾞｰﾀｼﾌﾄ (Track:0)", "1.000", true, "2147483.000", {2147477647, 2147482647}, {3000}},
        {"all to 0.25 s", ID_ALL_SHIFT, TRACK_Y[2], "全てのﾃﾞｰﾀｼﾌﾄ", "1.000", false, "0.250", {250, 5250}, {2250}},
    };
    for (const auto& row : rows) {
        Arrange();
        std::string offered;
        layer_test::OnDialog(DIALOG_SHIFT, [&](DIALOG_SCRIPT& d) {
            // The offered value is the earliest start among the clips to be moved: 1.000 for track
            // 0, 3.000 for track 1, and 1.000 for all of them together.
            offered = d.Text(IDC_SHIFT_VALUE);
            if (row.amount) d.Click(IDC_SHIFT_BY_AMOUNT);
            d.SetText(IDC_SHIFT_VALUE, row.typed);
            d.Click(IDOK);
        });
        Command(150, row.y, row.command);
        // The check stops the test here if no dialog was opened, since back() on an empty list is
        // undefined.
        ASSERT_FALSE(layer_test::DialogRecords().empty()) << row.label;
        EXPECT_EQ(layer_test::DialogRecords().back().title, row.title) << row.label;
        EXPECT_EQ(offered, row.offered) << row.label;
        EXPECT_EQ(Positions(0), row.track0) << row.label;
        EXPECT_EQ(Positions(1), row.track1) << row.label;
        EXPECT_TRUE(g_program.modified) << row.label;
    }
}

TEST_F(OutputCommandsTest, ShiftsWithoutClipsOrCancelledChangeNothing)
{
    Command(150, TRACK_Y[2], ID_TRACK_SHIFT);  // track 2 has no clips
    EXPECT_TRUE(layer_test::DialogRecords().empty());

    // The typed 0 would have moved X to the start, so unchanged positions show that Cancel
    // discards it.
    layer_test::OnDialog(DIALOG_SHIFT, [](DIALOG_SCRIPT& d) {
        d.SetText(IDC_SHIFT_VALUE, "0");
        d.Click(IDCANCEL);
    });
    Command(150, TRACK_Y[0], ID_ALL_SHIFT);
    EXPECT_EQ(layer_test::DialogRecords().size(), 1u);
    EXPECT_EQ(Positions(0), (std::vector<int32_t>{1000, 6000}));
    EXPECT_FALSE(g_program.modified);

    for (TRACK_ENTRY& track : g_track_data.tracks) track.clips.clear();
    Command(150, TRACK_Y[0], ID_ALL_SHIFT);
    // The count is still 1: with no clips on any track the command ends before it opens a dialog.
    EXPECT_EQ(layer_test::DialogRecords().size(), 1u);
}

TEST_F(OutputCommandsTest, DeleteRemovesTheClipUnderThePointAndItsSelection)
{
    Command(90, TRACK_Y[0], ID_CLIP_DELETE);
    EXPECT_EQ(Positions(0), (std::vector<int32_t>{6000}));
    // After the deletion Y takes over index 0. A selection left at (0, 0) would now mean Y, and
    // the next delete would remove it.
    EXPECT_EQ(g_track_data.sel_track, -1);
    EXPECT_TRUE(g_program.modified);
    // Y ends at 7000 ms, then L at 5000 ms, through their widths of 50 and 100 px.
    EXPECT_EQ(output->View()->length_ms, 7000u);

    // Empty space: nothing to delete.
    g_program.modified = false;
    // x = 150 lies between where X was and Y, so the command meets no clip and must not set the
    // modified flag.
    Command(150, TRACK_Y[0], ID_CLIP_DELETE);
    EXPECT_EQ(Positions(0), (std::vector<int32_t>{6000}));
    EXPECT_FALSE(g_program.modified);
}

TEST_F(OutputCommandsTest, DeleteAllOfATrackLeavesNothingHighlighted)
{
    Command(90, TRACK_Y[0], ID_TRACK_CLEAR);  // X is selected by the press
    EXPECT_TRUE(Positions(0).empty());
    EXPECT_EQ(Positions(1), (std::vector<int32_t>{3000}));
    EXPECT_EQ(g_track_data.sel_track, -1);
    EXPECT_TRUE(g_program.modified);
    // Only L is left, 100 px wide: 3000 + 100 / 0.05 = 5000 ms.
    EXPECT_EQ(output->View()->length_ms, 5000u);
    EXPECT_EQ(layer_test::BeepCount(), 0);

    // The Delete key then has nothing to delete, and a clip placed later is not selected.
    layer_test::KeyDown(VK_DELETE);
    layer_test::Pump();
    EXPECT_EQ(Positions(1), (std::vector<int32_t>{3000}));
    // The new clip gets index 0 on track 0, the very place X was selected at, so a selection that
    // had not been cleared would light up again here.
    Place(0, MakeClip(source, 0, 0, 1000));
    EXPECT_EQ(g_track_data.sel_track, -1);
}

TEST_F(OutputCommandsTest, CommandsThatRemoveClipsWaitForTheDragToEnd)
{
    layer_test::AnswerPopupMenu(0);
    Click(90, TRACK_Y[0], 2);  // the popup point on X
    // x = 340 lies on Y, which covers 321 .. 371, while the popup point stays on X.
    layer_test::MousePress(Out(), 340, TRACK_Y[0]);  // a drag of Y begins
    layer_test::MouseMove(Out(), 345, TRACK_Y[0]);
    layer_test::Pump();
    // Without a running drag the rest would prove nothing, so the test stops here if none has
    // begun.
    ASSERT_TRUE(output->Drag().dragging);
    // The commands are sent directly rather than through Command, whose right press would disturb
    // the drag. Deleting X now would move Y from index 1 to index 0 while it is being dragged.
    for (UINT command : {ID_CLIP_DELETE, ID_TRACK_CLEAR}) SendMessageA(Out(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    EXPECT_EQ(Positions(0), (std::vector<int32_t>{1000, 6000}));
    // The button is released so that no drag is left running when the window is taken down.
    layer_test::MouseRelease(Out(), 345, TRACK_Y[0]);
    layer_test::Pump();
}

TEST_F(OutputCommandsTest, TrackVolumeFollowsTheSwapFlagAndMasterVolumeIsAsItIs)
{
    g_track_data.tracks[1].swap = 1;
    layer_test::OnDialog(DIALOG_VOLUME, [](DIALOG_SCRIPT& d) {
        // The slider runs downwards: position 0 is the loudest at 5.0, 100 below 500 is 1.0, and
        // 500 is silence. Here 250 gives 2.5.
        d.DragSlider(IDC_VOLUME_CH0, 250);  // (500 - 250) × 0.01
        d.Click(IDOK);
    });
    Command(150, TRACK_Y[1], ID_TRACK_VOLUME);
    ASSERT_EQ(layer_test::DialogRecords().size(), 1u);
    EXPECT_EQ(layer_test::DialogRecords()[0].title, "ﾄﾗｯｸﾎﾞﾘｭｰﾑ (Track:1)");
    // On a swapped track the ch0 slider stands for volume[1].
    EXPECT_DOUBLE_EQ(g_track_data.tracks[1].volume[1], 2.5);
    EXPECT_DOUBLE_EQ(g_track_data.tracks[1].volume[0], 1.0);
    EXPECT_TRUE(g_program.modified);

    g_program.modified = false;
    layer_test::OnDialog(DIALOG_VOLUME, [](DIALOG_SCRIPT& d) {
        // (500 - 450) × 0.01 = 0.5. The press is again on the swapped track 1, yet the ch1 slider
        // writes master_volume[1], so the track's swap flag has no say in the master volume.
        d.DragSlider(IDC_VOLUME_CH1, 450);
        d.Click(IDOK);
    });
    Command(150, TRACK_Y[1], ID_MASTER_VOLUME);
    EXPECT_EQ(layer_test::DialogRecords().back().title, "ﾏｽﾀｰﾎﾞﾘｭｰﾑ");
    EXPECT_DOUBLE_EQ(g_track_data.master_volume[0], 1.0);
    EXPECT_DOUBLE_EQ(g_track_data.master_volume[1], 0.5);
    EXPECT_TRUE(g_program.modified);
}

TEST_F(OutputCommandsTest, DataVolumeWritesTheEditedEnvelopesBackIntoTheClip)
{
    layer_test::OnDialog(DIALOG_CLIP_VOLUME, [](DIALOG_SCRIPT& d) {
        // Reset replaces the three points of the upper envelope, curve[0], by two at level 100,
        // one at each end (0 and 500). The lower one, curve[1], must come back from the dialog
        // unchanged.
        d.Click(IDC_CLIP_VOLUME_RESET_UPPER);
        d.Click(IDOK);
    });
    Command(90, TRACK_Y[0], ID_CLIP_VOLUME);
    const CLIP_ENTRY& x = g_track_data.tracks[0].clips[0];
    EXPECT_EQ(x.curve[0].count, 2);
    EXPECT_EQ(x.curve[0].points[0].pos, 0);
    EXPECT_EQ(x.curve[0].points[0].level, 100);
    EXPECT_EQ(x.curve[0].points[1].pos, 500);
    EXPECT_EQ(x.curve[0].points[1].level, 100);
    EXPECT_TRUE(SameCurve(x.curve[1], Curve(40)));
    EXPECT_TRUE(g_program.modified);
}

TEST_F(OutputCommandsTest, CancelledVolumeDialogsLeaveTheProjectAlone)
{
    // Each row changes something before Cancel that would be visible if it were kept: a slider at
    // 0 would give a volume of 5.0 instead of 1.0, and a reset would replace Curve(80).
    const struct {
        const char* label;
        UINT command;
        int template_id;
        int control;  // moved or pressed before Cancel
    } rows[] = {
        {"track volume", ID_TRACK_VOLUME, DIALOG_VOLUME, IDC_VOLUME_CH0},
        {"master volume", ID_MASTER_VOLUME, DIALOG_VOLUME, IDC_VOLUME_CH1},
        {"data volume", ID_CLIP_VOLUME, DIALOG_CLIP_VOLUME, IDC_CLIP_VOLUME_RESET_UPPER},
    };
    for (const auto& row : rows) {
        layer_test::OnDialog(row.template_id, [&](DIALOG_SCRIPT& d) {
            // The two templates have different kinds of control, so the change is made by dragging
            // in one and by a button in the other.
            if (row.template_id == DIALOG_VOLUME)
                d.DragSlider(row.control, 0);
            else
                d.Click(row.control);
            d.Click(IDCANCEL);
        });
        Command(90, TRACK_Y[0], row.command);
        EXPECT_DOUBLE_EQ(g_track_data.tracks[0].volume[0], 1.0) << row.label;
        EXPECT_DOUBLE_EQ(g_track_data.master_volume[1], 1.0) << row.label;
        ExpectEnvelopesOfX(g_track_data.tracks[0].clips[0], row.label);
        EXPECT_FALSE(g_program.modified) << row.label;
    }
    // This shows that all three dialogs were really opened; a command that did nothing would pass
    // the checks in the loop as well.
    EXPECT_EQ(layer_test::DialogRecords().size(), 3u);
}

}  // namespace
