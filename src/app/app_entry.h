#pragma once
// The program entry: start-up in its fixed order, the one message loop, and the shutdown, whose
// order is also the order in which the remaining settings are written (the frame's placement,
// the divider, then the two zooms).
#include <string>
#include <vector>

#include "app/program_state.h"
#include "platform/windows.h"

class CLFrameWnd;

// The platform's current button-face, button-shadow, button-text and highlight-text colours.
SYSTEM_COLOURS CurrentSystemColours();

// The available area of every screen, the primary one first.
std::vector<SCREEN_AREA> AvailableScreenAreas();

// What start-up leaves for the shutdown.
struct PROGRAM_RUN {
    CLFrameWnd* frame = nullptr;
    HICON icon = nullptr;
};

// Start-up up to the shown frame: the program state from program_path's settings file, the
// resources registered under `instance`, the two window classes, the stored placement and
// current directory, the frame with everything inside it (placed as FitFramePlacement puts it), accelerator table 2000, and the frame
// shown maximised when "f1" is 1, else with show_mode. False, with nothing left over, when the
// frame window cannot be made.
bool StartProgram(HINSTANCE instance, int show_mode, const std::string& program_path, PROGRAM_RUN* run);
// After the loop: deletes the frame object (and with it every window object, the panes writing
// their zooms), then releases the icon.
void EndProgram(PROGRAM_RUN* run);

// StartProgram, the message loop, EndProgram. The loop's quit code, or 0 when the frame cannot
// be made. A project path that is not empty is opened once the frame is shown, taken relative to
// the current directory the program was started in.
int RunProgram(HINSTANCE instance, int show_mode, const std::string& program_path,
               const std::string& project_path = std::string());

// The platform's program entry: RunProgram with the program's own path; the command line is the
// project to open, or empty.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, char* command_line, int show_mode);

// What the command line asks for.
enum class PROGRAM_ACTION { RUN, HELP, VERSION, USAGE_ERROR };
struct PROGRAM_ARGUMENTS {
    PROGRAM_ACTION action = PROGRAM_ACTION::RUN;
    std::string project;  // RUN: the project to open, or empty
    std::string error;    // USAGE_ERROR: what is wrong, one line without its end
};
// `sonabind [PROJECT.sbp]`, `--help` (or -h), `--version`; "--" ends the options.
PROGRAM_ARGUMENTS ParseProgramArguments(const std::vector<std::string>& args);
// What --help prints.
std::string ProgramHelpText();
// What --version prints.
std::string ProgramVersionText();

// Whether a window can be shown at all: a display named by DISPLAY or WAYLAND_DISPLAY, or a
// platform chosen explicitly through QT_QPA_PLATFORM (offscreen, vnc...). Empty counts as unset.
bool DisplayAvailable(const char* display, const char* wayland_display, const char* qpa_platform);
// What the program says instead of starting when there is no display.
std::string NoDisplayMessage();
