#pragma once
// The play dialog (template DIALOG_PLAY, "演奏"): plays one WAV file from a start position, with a
// position slider, the file's length and format, and a play/stop button. It starts playing as
// soon as it opens and follows the device with a 77 ms timer.
#include <cstdint>
#include <string>

#include "render/CLMedia.h"
#include "ui/CLDlg.h"

class CLDl5 : public CLDlg {
public:
    // owner: the window the dialog is modal over (the frame, or the output dialog); path: the
    // file; start_ms: where playing begins. Show it with ShowModal.
    CLDl5(HWND owner, HINSTANCE instance, const std::string& path, int32_t start_ms);
    // Closes the device.
    ~CLDl5() override;
    // Besides the base handling: WM_INITDIALOG opens the file, fills the texts and the slider and
    // starts playing; WM_COMMAND 134 toggles playback; WM_TIMER 0 moves the thumb after the
    // device and stops itself at the end; WM_HSCROLL from the slider seeks where the thumb is
    // released; MM_MCINOTIFY goes to the device; WM_DESTROY kills the timer.
    bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The length the device reported at opening, 0 when the file could not be opened.
    int64_t LengthMs() const { return length_ms; }
    // The slider's steps: one a pixel of its width, so that every place the thumb can take is a
    // time of its own.
    int SliderSteps() const { return steps; }

    static constexpr UINT_PTR POSITION_TIMER = 0;
    static constexpr UINT POSITION_PERIOD_MS = 77;

private:
    void Initialise();
    void TogglePlayback();
    void Tick();
    void OnSlider(WPARAM wParam);
    void ShowTime(int64_t position_ms);

    CLMedia media;
    std::string path;
    int32_t start_ms = 0;
    int64_t length_ms = 0;
    int steps = 1;
};
