#include "app/app_commands.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CLFrameWnd.h"
#include "app/CLMainWindow.h"
#include "app/program_globals.h"
#include "platform/shellapi.h"
#include "render/CLDl2.h"
#include "render/CLDl5.h"
#include "render/mixdown.h"
#include "resources/resource_ids.h"
#include "ui/message_loop.h"
#include "ui/ui_helpers.h"
#include "views/CLDl7.h"
#include "views/CLWindow1.h"
#include "views/CLWindow2.h"
#include "views/dialog_params.h"
#include "views/output_commands.h"

namespace {

constexpr char README_NAME[] = "readme.txt";

void ProgramCommand(CLFrameWnd& frame, UINT command)
{
    switch (command) {
    case ID_FILE_SETTINGS: RunSettingsCommand(frame); break;
    case ID_HELP_ABOUT: RunAboutCommand(frame); break;
    case ID_HELP_README: RunReadmeCommand(frame); break;
    default: break;
    }
}

void OutputDialogCommand(CLWindow1&, UINT)
{
    // The exact end, as the renderer takes it, not the view's length rounded to its pixels.
    CLDl2 dialog(FrameWindow(), g_instance, ProjectEndMs(g_track_data));
    (void)dialog.ShowModal();
}

void OpenPlayDialog(HWND owner, const std::string& path, int32_t start_ms)
{
    CLDl5 dialog(owner, g_instance, path, start_ms);
    (void)dialog.ShowModal();
}

}  // namespace

void InstallProgramCommands()
{
    for (UINT command : {ID_FILE_SETTINGS, ID_HELP_ABOUT, ID_HELP_README})
        CLFrameWnd::SetCommandHandler(command, ProgramCommand);
    CLWindow1::SetCommandHandler(ID_FILE_OUTPUT, OutputDialogCommand);
    CLWindow2::SetPlayOpener(OpenPlayDialog);
    InstallOutputCommands();
}

void RunSettingsCommand(CLFrameWnd& frame)
{
    DIALOG_PARAMS& params = g_dialog_params;
    params.caption.clear();
    params.mode = DIALOG_MODE_SETTINGS;
    params.display_ms = g_program.display_interval_ms;
    params.confirm_change = ReadConfirmChange(g_program);
    params.hq_resample = ReadHqResampleSetting(g_program.settings_path);
    params.colours[0] = g_program.colours[COLOUR_DATA];
    params.colours[1] = g_program.colours[COLOUR_DATA_BACK];
    params.colours[2] = g_program.colours[COLOUR_TRACK];
    params.colours[3] = g_program.colours[COLOUR_SELECTION];
    {
        CLDl7 dialog(frame.Window(), DIALOG_SETTINGS, g_instance, &params);
        if (dialog.ShowModal() != 1) return;
    }
    // An unwritable settings file is no reason to refuse the choices: they hold for the session.
    const int32_t interval_before = g_track_data.display_interval_ms;
    (void)ApplySettingsDialog(&g_program, &g_track_data, params.colours, params.display_ms, params.confirm_change);
    (void)WriteHqResampleSetting(g_program.settings_path, params.hq_resample);
    // Only the interval shapes the overviews (an interval of 0 leaves each as it is): colours
    // and the other choices keep them.
    if (g_track_data.display_interval_ms != interval_before) {
        for (int32_t slot = 0; slot < g_track_data.source_count(); ++slot) g_track_data.RebuildOverview(slot);
    }
    if (CLMainWindow* main = frame.MainWindow()) main->RefreshPanes();
}

void RunAboutCommand(CLFrameWnd& frame)
{
    DIALOG_PARAMS& params = g_dialog_params;
    params.caption.clear();
    params.mode = DIALOG_MODE_ABOUT;
    CLDl7 dialog(frame.Window(), DIALOG_ABOUT, g_instance, &params);
    (void)dialog.ShowModal();
}

void RunReadmeCommand(CLFrameWnd& frame)
{
    const std::string path = PathBesideProgram(README_NAME, g_instance);
    const auto opened = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened > 32) return;
    // No program of the desktop takes it: the help is shown here instead of not at all. A read-me
    // that is not there still says nothing.
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return;
    (void)ShowTextWindow(frame.Window(), README_NAME, text.str().c_str());
}
