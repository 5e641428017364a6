#pragma once
// The WAVE output dialog (template DIALOG_OUTPUT, "WAVEﾌｧｲﾙ出力"): the output file, its length,
// rate, channel count and sample width; the start of a mixdown with its progress; playing the
// file. Its choices are kept in the settings file's section "fmt".
//
// The mixdown runs on a worker thread while the dialog stays modal: the progress bar and the clip
// counter follow it through messages the worker posts, Escape cancels it (with the beep) and
// closing the dialog cancels it and waits for it first. The dialog's buttons are disabled while
// it runs; the rest of the program waits behind the modal dialog, so the project is not touched
// meanwhile.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/program_globals.h"
#include "ui/CLDlg.h"

class TRACK_DATA_CLASS;

// The output file the dialog offers for a project: the file last rendered from that very project
// (remembered_file, when remembered_project names the same project); else the project's own name
// with ".wav" in its folder; for a project never saved, "Sonabind.wav" in the folder of the last
// output, or nothing when there was none. So a render of one project never lands on another's mix
// unasked.
std::string DefaultOutputPath(const std::string& project_path, const std::string& remembered_file,
                              const std::string& remembered_project);

class CLDl2 : public CLDlg {
public:
    // owner: the frame window; content_length_ms: the end of the latest clip (ProjectEndMs), shown
    // to the millisecond in seconds as the initial data length and rendered exactly when left as
    // shown; model: the project to
    // render. The settings are read from and written to g_program.settings_path.
    CLDl2(HWND owner, HINSTANCE instance, int64_t content_length_ms, TRACK_DATA_CLASS* model = &g_track_data);
    // Cancels a run that is still going and waits for it.
    ~CLDl2() override;
    // Besides the base handling:
    //   WM_INITDIALOG   the controls filled from "fmt" and the content length
    //   WM_COMMAND 112  the save chooser for the output file
    //   WM_COMMAND 113  a mixdown started (refused with a beep for an empty name or a source's)
    //   WM_COMMAND 139  the play dialog for the file named, when it can be read
    //   WM_COMMAND 2    during a run: cancels it with the beep; the dialog stays open
    //   WM_CLOSE        during a run: cancels it and waits for it, then ends the dialog
    bool DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsRunning() const { return running; }

    // Posted by the worker to the dialog.
    static constexpr UINT MSG_RUN_UPDATE = WM_USER + 20;  // new progress or counter text to show
    static constexpr UINT MSG_RUN_DONE = WM_USER + 21;    // the run has returned

private:
    class RUN_PROGRESS;

    void Initialise();
    void Browse();
    void Play();
    void Start();
    // The run's latest progress and counter text into the controls.
    void ShowRunState();
    // Ends the run on the dialog's side: joins the worker, beeps when the output could not be
    // made, restores the cursor, empties the counter and writes the "fmt" keys. Nothing when no
    // run is going.
    void FinishRun();
    void EnableButtons(bool on);

    TRACK_DATA_CLASS* model;
    int64_t content_length_ms;
    std::string shown_length;  // the length text the dialog opened with

    // The run: what it was started with, for the settings written at its end.
    std::unique_ptr<RUN_PROGRESS> progress;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> run_ok{false};
    bool running = false;
    std::string run_path;
    int32_t run_rate = 0;
    int32_t run_channels = 0;
    int32_t run_bits = 0;
    HCURSOR previous_cursor = nullptr;
};
