/*
 * Plays one audio file in a modal dialog with a position slider, a clock and the file's format.
 * Initialise opens the file, fills the controls and starts playing at once through TogglePlayback.
 * While it plays, a timer calls Tick, which copies the device's position to the slider and clock;
 * in the other direction, OnSlider turns a released thumb into a seek. Both directions scale
 * between length_ms and steps, so Initialise must set these before either runs.
 */
#include "render/CLDl5.h"

#include <algorithm>
#include <cstdio>

#include "model/conversions.h"
#include "resources/resource_ids.h"
#include "ui/ui_helpers.h"
#include "views/dialog_numbers.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace {

// Seconds with three decimals below 10 s, two below 100 s, one from there on.
std::string LengthText(double seconds)
{
    if (seconds < 10.0)
        return FormatFixed(seconds, 3) + " s";
    if (seconds < 100.0)
        return FormatFixed(seconds, 2) + " s";
    return FormatFixed(seconds, 1) + " s";
}

// "m:ss.mmm" of a time in milliseconds.
std::string ClockText(int64_t ms)
{
    // Keeps the remainders below from coming out negative.
    if (ms < 0) ms = 0;
    char text[32];
    // 83456 ms gives 1, 23 and 456, so "1:23.456". Minutes do not roll over into hours: 3600000 ms
    // reads "60:00.000".
    std::snprintf(text, sizeof text, "%d:%02d.%03d", static_cast<int>(ms / 60000), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    return text;
}

}  // namespace

// The device is made before the dialog window exists, so it has no window to notify: the timer
// sees the end of playing.
CLDl5::CLDl5(HWND owner_window, HINSTANCE template_instance, const std::string& file, int32_t start)
    : CLDlg(owner_window, static_cast<WORD>(DIALOG_PLAY), template_instance), media(nullptr), path(file),
      start_ms(start)
{
}

CLDl5::~CLDl5() = default;

bool CLDl5::DlgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CLDlg::DlgProc(message, wParam, lParam);
        Initialise();
        return true;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PLAY_BUTTON) {
            if (HIWORD(wParam) == BN_CLICKED)
                TogglePlayback();
            return true;
        }
        return CLDlg::DlgProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam != POSITION_TIMER)
            return false;
        Tick();
        return true;
    case WM_HSCROLL:
        // A trackbar sends its own handle in lParam, so scrolling from another control is not
        // taken for a seek.
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(window, IDC_PLAY_POSITION))
            return false;
        OnSlider(wParam);
        return true;
    case MM_MCINOTIFY:
        media.OnNotify(wParam, lParam);
        // The timer stops only if the device has really finished, since a notice may arrive while
        // it is playing.
        if (!media.IsPlaying())
            KillTimer(window, POSITION_TIMER);
        return true;
    case WM_DESTROY:
        KillTimer(window, POSITION_TIMER);
        return false;
    default:
        return CLDlg::DlgProc(message, wParam, lParam);
    }
}

void CLDl5::Initialise()
{
    // Stays 0 when the file does not open, which keeps Tick from dividing by it.
    length_ms = 0;
    if (media.Open(path)) {
        media.SetRepeat(false);
        // Clamped before the cast, as -1 would turn into 4294967295. The play started at the end
        // of this method goes on from here.
        media.Seek(static_cast<uint32_t>(start_ms < 0 ? 0 : start_ms));
        length_ms = media.Length();

        std::string name = path;
        StripDirectory(&name);
        SetWindowTextA(window, ("演奏 - " + name).c_str());

        // A decoded source shows the 16-bit frames it is read in.
        const SOURCE_INFO info = JudgeSourceFile(path.c_str());
        PCM_FORMAT format = info.format;
        // The length is worked out from the frame count and rate, not taken from the device: 66150
        // frames at 44100 Hz are 1.5 s. If the file is not judged readable, this field alone is
        // left unset.
        if (info.verdict == WAVE_READABLE && FrameBytes(format) > 0) {
            const double seconds = SamplesToMs(static_cast<int32_t>(info.frame_count), format.sample_rate) * 0.001;
            SetDlgItemTextA(window, IDC_PLAY_LENGTH, LengthText(seconds).c_str());
        }
        SetDlgItemTextA(window, IDC_PLAY_RATE, (std::to_string(format.sample_rate) + " Hz").c_str());
        SetDlgItemTextA(window, IDC_PLAY_CHANNELS, (std::to_string(format.channels) + " ch").c_str());
        SetDlgItemTextA(window, IDC_PLAY_BITS, (std::to_string(format.bits_per_sample) + " bit").c_str());

        if (length_ms > 0) {
            RECT slider{};
            GetClientRect(GetDlgItem(window, IDC_PLAY_POSITION), &slider);
            // One step per pixel of the slider's width; at least 1, because OnSlider divides by
            // it.
            steps = std::max(1, static_cast<int>(slider.right));
            SendDlgItemMessageA(window, IDC_PLAY_POSITION, TBM_SETRANGE, TRUE, MAKELONG(0, steps));
            SendDlgItemMessageA(window, IDC_PLAY_POSITION, TBM_SETPAGESIZE, 0, std::max(1, steps / 10));
            const int64_t start = start_ms < 0 ? 0 : start_ms;
            // With 300 steps, a start at 15000 ms of 60000 puts the thumb at 75. The product is
            // taken in 64 bits, as a long file times a wide slider can pass the 32-bit range.
            SendDlgItemMessageA(window, IDC_PLAY_POSITION, TBM_SETPOS, TRUE, static_cast<LPARAM>(start * steps / length_ms));
            ShowTime(start);
        }
    }
    TogglePlayback();
}

void CLDl5::TogglePlayback()
{
    if (media.IsPlaying()) {
        media.Stop();
        KillTimer(window, POSITION_TIMER);
        return;
    }
    // At the end (within a millisecond) a play would end at once: start again from the top.
    if (static_cast<int64_t>(media.Position()) >= length_ms - 1)
        media.Rewind();
    media.Play();
    SetTimer(window, POSITION_TIMER, POSITION_PERIOD_MS, nullptr);
}

// Also called by OnSlider to redraw after a seek. The position is shown before the playing check,
// so the last tick still displays where playing ended.
void CLDl5::Tick()
{
    if (length_ms <= 0)
        return;
    const int64_t position = media.Position();
    SendDlgItemMessageA(window, IDC_PLAY_POSITION, TBM_SETPOS, TRUE, static_cast<LPARAM>(position * steps / length_ms));
    ShowTime(position);
    if (!media.IsPlaying())
        KillTimer(window, POSITION_TIMER);
}

void CLDl5::OnSlider(WPARAM wParam)
{
    // Stopped from the first movement, so that a tick cannot pull the thumb back to the playing
    // position during a drag. The seek waits for TB_ENDTRACK, when the thumb is let go.
    KillTimer(window, POSITION_TIMER);
    if (LOWORD(wParam) != TB_ENDTRACK)
        return;
    // Read before Stop, which would lose the answer.
    const bool was_playing = media.IsPlaying();
    media.Stop();
    const int64_t thumb = SendDlgItemMessageA(window, IDC_PLAY_POSITION, TBM_GETPOS, 0, 0);
    // The inverse of the scaling in Tick: thumb 75 of 300 steps in 60000 ms seeks to 15000.
    media.Seek(static_cast<uint32_t>(TruncToInt32(static_cast<double>(length_ms) * static_cast<double>(thumb) / steps)));
    // Runs while playing is stopped and so kills the timer itself; the timer must therefore be set
    // after this call, not before.
    Tick();
    if (was_playing) {
        media.Play();
        SetTimer(window, POSITION_TIMER, POSITION_PERIOD_MS, nullptr);
    }
}

void CLDl5::ShowTime(int64_t position_ms)
{
    SetDlgItemTextA(window, IDC_PLAY_TIME, (ClockText(position_ms) + " / " + ClockText(length_ms)).c_str());
}
