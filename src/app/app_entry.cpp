/*
 * Carries the program from its command line to its exit code. RunProgram ties a run together: it
 * fixes the project path, calls StartProgram, offers recovery, opens the project, runs the message
 * loop and finishes with EndProgram. PROGRAM_RUN hands the frame and the icon from start-up to
 * shutdown, while g_program, g_track_data and g_instance are filled here for other code to use.
 * Order matters, because start-up may change the current directory and with it the meaning of
 * relative paths. The functions after WinMain only parse arguments, test for a display and supply
 * texts; they touch none of that state.
 */
#include "app/app_entry.h"

#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/CLFrameWnd.h"
#include "app/CLMainWindow.h"
#include "app/app_commands.h"
#include "app/program_globals.h"
#include "app/version.h"
#include "platform/toolkit.h"
#include "platform/winbase.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "ui/CLWnd.h"
#include "ui/message_loop.h"

namespace {

constexpr char FRAME_CLASS[] = "class_sonabind";

// Paths in memory may be longer than a stored path's 259 bytes.
constexpr DWORD PROGRAM_PATH_CAPACITY = PATH_MAX;

bool IsSet(const char* value) { return value && *value; }

// Runs once per monitor. The LPARAM carries the address of the vector in AvailableScreenAreas,
// which stays alive because EnumDisplayMonitors returns only after the last callback.
BOOL CollectScreenArea(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    MONITORINFO info;
    if (GetMonitorInfoA(monitor, &info))
        reinterpret_cast<std::vector<SCREEN_AREA>*>(data)->push_back(
            SCREEN_AREA{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
    // FALSE would end the enumeration, so a monitor that gives no information is passed over and
    // the later ones are still collected.
    return TRUE;
}

// The absolute folder of the settings file, which start-up's change of folder cannot move.
std::string SettingsFolder(const std::string& settings_path)
{
    std::filesystem::path folder = std::filesystem::path(settings_path).parent_path();
    // A bare file name has an empty parent, which here means the current folder: started in
    // /home/a, "x.ini" gives "." and in the end "/home/a/".
    if (folder.empty()) folder = ".";
    // With an error code passed in, absolute reports a failed lookup there instead of throwing;
    // the folder is then returned unresolved.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return (error ? folder : absolute.lexically_normal()).string();
}

}  // namespace

std::vector<SCREEN_AREA> AvailableScreenAreas()
{
    std::vector<SCREEN_AREA> areas;
    (void)EnumDisplayMonitors(nullptr, nullptr, &CollectScreenArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

SYSTEM_COLOURS CurrentSystemColours()
{
    return SYSTEM_COLOURS{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT),
                          GetSysColor(COLOR_HIGHLIGHTTEXT)};
}

bool StartProgram(HINSTANCE instance, int show_mode, const std::string& program_path, PROGRAM_RUN* run)
{
    if (!run) return false;
    *run = PROGRAM_RUN{};
    // The state comes first, because the settings path it holds is needed by the next call and by
    // ReadFramePlacement below.
    InitProgramState(&g_program, &g_track_data, program_path, CurrentSystemColours());
    // What the file chooser remembers lives with the program's own settings.
    SetToolkitStateFolder(SettingsFolder(g_program.settings_path));
    g_instance = instance;
    // Has to precede the Load calls, which look up the icon, the menu and the accelerators under
    // this instance.
    RegisterProgramResources(instance);

    HICON icon = LoadIconA(instance, MAKEINTRESOURCE(ICON_PROGRAM));
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCE(MENU_FRAME));
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a real brush; the one
    // keeps index 0 from looking like a null brush. Such a value is not a handle and needs no
    // release.
    HBRUSH face = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    // A failed registration (the class exists already) is of no consequence.
    (void)RegisterWindowClass(instance, FRAME_CLASS, icon, arrow, face, nullptr);
    (void)RegisterWindowClass(instance, CHILD_WINDOW_CLASS, icon, arrow, face, nullptr);

    const FRAME_PLACEMENT placement = ReadFramePlacement(g_program.settings_path);
    if (placement.f1 == 1) show_mode = SW_SHOWMAXIMIZED;
    // A folder that is gone leaves the current directory as it was.
    if (!placement.cur.empty()) (void)SetCurrentDirectoryA(placement.cur.c_str());

    // The windows find their commands' handlers in place from their first message on.
    InstallProgramCommands();
    const FRAME_RECT place = FitFramePlacement(placement, AvailableScreenAreas());
    auto* frame = new CLFrameWnd(place.x, place.y, place.w, place.h, menu);
    // A constructor returns no result, so a missing window is the sign of failure. The frame
    // object goes before the menu and icon it might still refer to, and *run keeps its nulls.
    if (!frame->Window()) {
        delete frame;
        // The menu was never attached to a window, so nothing else would release it.
        if (menu) DestroyMenu(menu);
        if (icon) DestroyIcon(icon);
        return false;
    }
    // Registered before the frame is shown, so code that asks FrameWindow() for an owner or for
    // the status bar finds it from then on.
    SetFrameWindow(frame->Window());
    (void)AddAccelerator(frame->Window(), LoadAcceleratorsA(instance, MAKEINTRESOURCE(ACCEL_FRAME)));
    ShowWindow(frame->Window(), show_mode);
    // Ownership of the frame and the icon passes to the caller here, who gives both back through
    // EndProgram.
    run->frame = frame;
    run->icon = icon;
    return true;
}

void EndProgram(PROGRAM_RUN* run)
{
    if (!run) return;
    // The window objects go first, while the frame's handle is still registered and the icon used
    // by the window classes still exists.
    delete run->frame;
    run->frame = nullptr;
    SetFrameWindow(nullptr);
    if (run->icon) DestroyIcon(run->icon);
    // With both fields null again, a second call deletes and destroys nothing.
    run->icon = nullptr;
}

int RunProgram(HINSTANCE instance, int show_mode, const std::string& program_path, const std::string& project_path)
{
    // Start-up may move to the stored current directory; the name was given relative to this one.
    std::string project;
    if (!project_path.empty()) {
        std::error_code error;
        // Made absolute before StartProgram can change folders: started in /home/a, "../b/x.sbp"
        // becomes "/home/b/x.sbp". If that fails, the name is used as given.
        const std::filesystem::path absolute = std::filesystem::absolute(project_path, error);
        project = error ? project_path : absolute.lexically_normal().string();
    }
    PROGRAM_RUN run;
    if (!StartProgram(instance, show_mode, program_path, &run)) return 0;
    if (CLMainWindow* main = run.frame->MainWindow()) {
        InstallEndSignals();
        // A restored project holds work that exists nowhere else; the one named is not opened
        // over it.
        const bool restored = main->OfferRecovery();
        if (!project.empty() && !restored) main->OpenProjectFile(project);
    }
    const int code = RunMessageLoop();
    EndProgram(&run);
    return code;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, char* command_line, int show_mode)
{
    std::vector<char> path(PROGRAM_PATH_CAPACITY, '\0');
    // On failure the path becomes an empty string, and start-up goes on with that.
    if (GetModuleFileNameA(instance, path.data(), PROGRAM_PATH_CAPACITY) == 0) path[0] = '\0';
    return RunProgram(instance, show_mode, path.data(), command_line ? command_line : "");
}

// Expects the arguments without the program's own name, which would count as an operand. Arguments
// are taken from left to right, and the first help, version or unknown option settles the result:
// "--bad --help" is a usage error, while "a b --help" asks for help despite its two operands.
PROGRAM_ARGUMENTS ParseProgramArguments(const std::vector<std::string>& args)
{
    PROGRAM_ARGUMENTS result;
    std::vector<std::string> operands;
    bool operands_only = false;
    for (const std::string& a : args) {
        // A lone "-" and an empty argument are too short to be options and count as operands.
        // After "--" everything does, so "-- -x.sbp" names the project "-x.sbp".
        if (operands_only || a.size() < 2 || a[0] != '-') {
            operands.push_back(a);
        } else if (a == "--") {
            operands_only = true;
        } else if (a == "--help" || a == "-h") {
            result.action = PROGRAM_ACTION::HELP;
            return result;
        } else if (a == "--version") {
            result.action = PROGRAM_ACTION::VERSION;
            return result;
        } else {
            result.action = PROGRAM_ACTION::USAGE_ERROR;
            result.error = "unknown option " + a;
            return result;
        }
    }
    if (operands.size() > 1) {
        result.action = PROGRAM_ACTION::USAGE_ERROR;
        result.error = "one project file at most";
    } else if (operands.size() == 1) {
        // An empty project field means that none was given, so an empty operand has to be refused
        // here or it would pass as a plain start.
        if (operands[0].empty()) {
            result.action = PROGRAM_ACTION::USAGE_ERROR;
            result.error = "the project file name is empty";
        } else {
            result.project = operands[0];
        }
    }
    return result;
}

std::string ProgramHelpText()
{
    return "usage: sonabind [PROJECT.sbp]\n"
           "       sonabind --help | --version\n"
           "\n"
           "Opens the window for assembling a new PCM WAV recording out of pieces of others,\n"
           "with PROJECT.sbp opened in it when one is given.\n"
           "\n"
           "  --help     show this text\n"
           "  --version  show the version\n"
           "\n"
           "Its help, readme.txt, opens from the help menu (F1). To render a project\n"
           "without a window, use sonabind-render.\n";
}

std::string ProgramVersionText() { return std::string("sonabind ") + SONABIND_VERSION + "\n"; }

bool DisplayAvailable(const char* display, const char* wayland_display, const char* qpa_platform)
{
    // One of the three is enough; a platform chosen explicitly needs no display variable.
    return IsSet(display) || IsSet(wayland_display) || IsSet(qpa_platform);
}

std::string NoDisplayMessage()
{
    return "sonabind: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
           "\n"
           "To run the program on a virtual X display, install xvfb and start it under xvfb-run\n"
           "(from the top of the source tree):\n"
           "\n"
           "    xvfb-run -a build/src/app/sonabind\n"
           "\n"
           "To render a project into a WAV file without any window, use the command-line renderer:\n"
           "\n"
           "    build/src/sonabind-render --help\n";
}
