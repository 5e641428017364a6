#pragma once
// Headless test hooks of the toolbar, tooltip, status window, shell and media modules. Tests and
// demos include it; the program never does. State is reset by layer_test::EnterTestMode.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mmsystem.h"
#include "platform/windows.h"

namespace layer_test {

// The text registered for the tool with id index on the toolbar's tooltip ("" when none), and the
// tip shown over the toolbar right now ("" when none).
std::string TooltipText(HWND toolbar, int index);
std::string ShownTooltip(HWND toolbar);

// The text of a status window's part; with NULL, of the status window created last.
std::string StatusText(HWND status = nullptr);

// Drops local files on hwnd at a point in its client coordinates, through the Qt drop events of its
// top-level window. False when the drop was refused (no window there accepts files).
bool DropFiles(HWND hwnd, const std::vector<std::string>& paths, POINT point);

struct SHELL_REQUEST {
    HWND owner = nullptr;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = 0;
};
// Every ShellExecuteA of the test; nothing is launched in test mode.
std::vector<SHELL_REQUEST> ShellRequests();
// Whether the desktop has a program for the files ShellExecuteA opens from now on (it has, until
// a test says otherwise).
void SetShellCanOpen(bool can_open);

struct TEXT_WINDOW_RECORD {
    HWND owner = nullptr;
    std::string title;
    std::string text;
    bool read_only = false;
    bool visible = false;
    int width = 0;
    int height = 0;
};
// The text window ShowTextWindow opened, while it is open (none when the user has closed it).
std::vector<TEXT_WINDOW_RECORD> TextWindows();
// Closes it as its close box does.
void CloseTextWindow();

// What GetModuleFileNameA returns from now on ("" restores the real path).
void SetProgramPath(const std::string& path);

struct MCI_LOG_ENTRY {
    MCIDEVICEID device = 0;
    UINT command = 0;
    DWORD_PTR flags = 0;
    std::string arguments;  // "element=...", "from=...", "to=...", "item=...", as given
    MCIERROR result = 0;
    DWORD_PTR returned = 0;  // MCI_STATUS's answer, MCI_OPEN's device id
};
std::vector<MCI_LOG_ENTRY> MciLog();
// Outside test mode: play through the silent device even when an output exists (test mode always
// uses it).
void UseSilentDevice(bool silent);

// In test mode: wave-audio devices play through a sink of the layer that takes frames on the layer
// clock and keeps what it has played. Like a sound server it holds buffer_ms of frames beyond what
// has been heard. It takes the file's own format, or only 48000 Hz stereo 16-bit when
// takes_file_format is false. Off again at the next EnterTestMode.
// For streams written ahead (waveOut): refuses_start makes the open fail as a busy device does;
// from fails_after_ms of the layer clock on the device is lost (its calls fail), and from
// stalls_after_ms on it plays no more, as a stalled sound server; -1 for never.
struct TEST_AUDIO_SINK {
    bool takes_file_format = true;
    int buffer_ms = 200;
    bool refuses_start = false;
    int64_t fails_after_ms = -1;
    int64_t stalls_after_ms = -1;
};
void UseTestAudioSink(TEST_AUDIO_SINK sink = {});
// What the test sink has played since its last start, in its format (8 bits unsigned or 16 signed).
struct TEST_AUDIO_PLAYED {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<uint8_t> bytes;
};
TEST_AUDIO_PLAYED TestAudioPlayed();

}  // namespace layer_test
