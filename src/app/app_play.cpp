/*
 * Plays the arrangement and keeps the output pane's cursor and the status bar in step with the
 * sound. RunPlayCommand leads to Play, which starts the one shared player and sets a timer on the
 * output window; each timer tick reaches PlayTick, which feeds the player and moves the cursor to
 * what is heard. Every ending goes through EndPlay, whether by command, at the end of the sound or
 * on failure. The player and the cursor's playing flag are separate states, so StopPlay has to
 * settle both.
 */
#include "app/app_play.h"

#include <cstdio>

#include "app/CLMainWindow.h"
#include "app/program_globals.h"
#include "app/settings_file.h"
#include "render/CLPlayer.h"
#include "render/mixdown.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/CLWindow1.h"

const char PLAY_STATUS_FORMAT[] = "演奏中 %d:%02d.%03d";
const char REFUSE_PLAY_NO_OUTPUT[] = "音声出力を開始できません";

namespace {

// Built at the first call and shared by all the functions here, so at most one play exists at a
// time.
CLPlayer& Player()
{
    static CLPlayer player;
    return player;
}

// The main window of the play under way, for the output window's timer.
CLMainWindow* g_playing_main = nullptr;

// The timer hook takes no argument, so the main window comes from g_playing_main.
void TimerTick() { PlayTick(g_playing_main); }

// The output dialog's last choice; 44100 Hz, 2 ch, 16 bit before it was ever used.
PCM_FORMAT PlayFormat()
{
    PCM_FORMAT format;
    format.format_tag = WAVE_FORMAT_PCM;
    format.sample_rate = 44100;
    format.channels = 2;
    format.bits_per_sample = 16;
    // The default -1 tells a missing rate from a stored one; without a stored rate the values
    // above stand.
    if (ReadSettingInt(g_program.settings_path, SETTINGS_FMT, "srate", -1) != -1) {
        const OUTPUT_FORMAT_SETTINGS s = ReadOutputFormatSettings(g_program.settings_path);
        format.sample_rate = static_cast<uint32_t>(SAMPLE_RATES[s.rate_index]);
        format.channels = static_cast<uint16_t>(s.channels);
        format.bits_per_sample = static_cast<uint16_t>(s.bits);
    }
    return format;
}

// SendMessageA returns only after the frame has handled the text, so a caller's local buffer is
// enough.
void ShowStatus(const char* text)
{
    if (HWND frame = FrameWindow()) SendMessageA(frame, WM_USER, 0, reinterpret_cast<LPARAM>(text));
}

// The status bar's time is redrawn at most this often: each redraw costs more than the mixing
// of a tick, and a tenth of a second is as fine as the eye reads it.
constexpr int32_t STATUS_PERIOD_MS = 100;
// The time last written to the status bar, against which PlayTick measures the next redraw.
int32_t g_status_shown_ms = -1;

// Splits milliseconds into minutes, seconds and thousandths: 83456 gives 1, 23 and 456, shown as
// 1:23.456.
void ShowPlayTime(int32_t ms)
{
    g_status_shown_ms = ms;
    char text[64];
    std::snprintf(text, sizeof text, PLAY_STATUS_FORMAT, static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    ShowStatus(text);
}

// Null without a main window or an output pane; callers test the result before they use
// main->Output().
PLAY_CURSOR* CursorOf(CLMainWindow* main) { return main && main->Output() ? &main->Output()->PlayCursor() : nullptr; }

// The play is over, by a stop or by itself: the cursor back where it began.
void EndPlay(CLMainWindow* main)
{
    // Comes before the early return below, so a leftover timer is stopped even when the cursor is
    // not marked as playing.
    if (main && main->Output()) KillTimer(main->Output()->Window(), PLAY_TIMER_ID);
    g_playing_main = nullptr;
    PLAY_CURSOR* cursor = CursorOf(main);
    // Lets the rest run once per play: stopping when nothing plays leaves the status text alone.
    if (!cursor || !cursor->playing) return;
    cursor->playing = false;
    ShowStatus("");
    main->Output()->ShowPlayCursor(false);
}

void Play(CLMainWindow* main, bool loop)
{
    PLAY_CURSOR* cursor = CursorOf(main);
    if (!cursor) return;
    StopPlay(main);
    // A marked range wins over the cursor: with 2000 to 5000 marked and the cursor at 9000, play
    // starts at 2000.
    const bool range = cursor->HasRange();
    const int32_t from = range ? cursor->range_first_ms : cursor->cursor_ms;
    const int32_t to = range ? cursor->range_end_ms : -1;
    // A start that fails returns before the cursor, the hook or the timer is touched; StopPlay has
    // already ended the earlier play.
    switch (Player().Start(g_track_data, PlayFormat(), from, to, loop)) {
    case CLPlayer::PLAY_STARTED: break;
    case CLPlayer::PLAY_NOTHING: MessageBeep(0); return;
    case CLPlayer::PLAY_NO_OUTPUT: Refuse(REFUSE_PLAY_NO_OUTPUT); return;
    }
    cursor->shown = true;
    cursor->playing = true;
    cursor->heard_ms = from;
    g_playing_main = main;
    // The hook and g_playing_main are set before the timer, so the first tick finds both.
    g_play_timer = TimerTick;
    SetTimer(main->Output()->Window(), PLAY_TIMER_ID, PLAY_TIMER_MS, nullptr);
    ShowPlayTime(from);
    main->Output()->ShowPlayCursor(false);
}

// During a play only the starting position changes; heard_ms, and with it the sound, runs on.
void MoveCursor(CLMainWindow* main, int32_t ms)
{
    PLAY_CURSOR* cursor = CursorOf(main);
    if (!cursor) return;
    cursor->cursor_ms = ms;
    cursor->shown = true;
    // The view follows a cursor put out of sight.
    main->Output()->ShowPlayCursor(!cursor->playing);
}

}  // namespace

// Relies on the play commands' ids lying together between the first and the last, with no other
// command among them.
bool IsPlayCommand(UINT command) { return command >= UINT(ID_PLAY_FIRST) && command <= UINT(ID_PLAY_LAST); }

bool IsPlaying() { return Player().IsPlaying(); }

// Toggle stops a running play, start leaves it alone, and loop begins anew either way.
void RunPlayCommand(CLMainWindow* main, UINT command)
{
    switch (command) {
    case ID_PLAY_TOGGLE:
        if (Player().IsPlaying())
            StopPlay(main);
        else
            Play(main, false);
        break;
    case ID_PLAY_LOOP: Play(main, true); break;
    case ID_PLAY_START:
        if (!Player().IsPlaying()) Play(main, false);
        break;
    case ID_PLAY_STOP: StopPlay(main); break;
    case ID_PLAY_HOME: MoveCursor(main, 0); break;
    case ID_PLAY_END: MoveCursor(main, ProjectEndMs(g_track_data)); break;
    default: break;
    }
}

void StopPlay(CLMainWindow* main)
{
    Player().Stop();
    EndPlay(main);
}

void PlayTick(CLMainWindow* main)
{
    switch (Player().Tick(g_track_data)) {
    case CLPlayer::TICK_PLAYING:
        if (PLAY_CURSOR* cursor = CursorOf(main)) {
            cursor->heard_ms = Player().HeardMs();
            // Ticks come faster than redraws: after 1000 was shown, 1090 is skipped and 1120 is
            // drawn. A time below the last one, as when a loop jumps back, is drawn at once.
            if (cursor->heard_ms < g_status_shown_ms || cursor->heard_ms - g_status_shown_ms >= STATUS_PERIOD_MS)
                ShowPlayTime(cursor->heard_ms);
            main->Output()->ShowPlayCursor(true);
        }
        break;
    case CLPlayer::TICK_ENDED: EndPlay(main); break;
    case CLPlayer::TICK_FAILED:
        // The play is wound up first, so the timer is already stopped when the refusal is shown.
        EndPlay(main);
        Refuse(REFUSE_PLAY_NO_OUTPUT);
        break;
    case CLPlayer::TICK_IDLE: EndPlay(main); break;
    }
}
