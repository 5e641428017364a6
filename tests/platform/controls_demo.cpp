// A small program on the platform layer: a frame with the toolbar control and the status window,
// playing a WAV file through the media interface (the silent device when there is no output) until
// its completion notice. Options:
//   --file PATH        the file to play (default: a generated two-second tone)
//   --quit-after MS    end the program MS milliseconds after the notice
#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/image_resources.h"
#include "platform/mmsystem.h"
#include "platform/resources.h"
#include "platform/shellapi.h"
#include "platform/statusbar.h"
#include "platform/toolbar.h"
#include "platform/windows.h"
#include "support/wav_builder.h"

namespace {

// Two 16 x 16 pictures drawn from rows of palette digits ('.' is the light-grey face).
const char* const PLAY_ROWS[16] = {
    "................", "................", "...00...........", "...0a0..........", "...0aa0.........",
    "...0aaa0........", "...0aaaa0.......", "...0aaaaa0......", "...0aaaaa0......", "...0aaaa0.......",
    "...0aaa0........", "...0aa0.........", "...0a0..........", "...00...........", "................",
    "................"};
// The digit 0 draws the outline and 9 the filling. Each row needs all 16 characters, since
// FillPicture reads rows[y][0] to rows[y][15] without looking at the length.
const char* const STOP_ROWS[16] = {
    "................", "................", "..000000000000..", "..099999999990..", "..099999999990..",
    "..099999999990..", "..099999999990..", "..099999999990..", "..099999999990..", "..099999999990..",
    "..099999999990..", "..099999999990..", "..099999999990..", "..000000000000..", "................",
    "................"};
// One byte per pixel, 16 * 16 = 256. BITMAPS keeps pointers to these arrays, so they have to last
// as long as the program; main fills them before it registers the table.
BYTE g_play[256], g_stop[256];
// The ids 1 and 2 are also the loop index that main passes as nID when it adds the button
// pictures.
const BITMAP_RESOURCE BITMAPS[] = {{1, 16, 16, g_play}, {2, 16, 16, g_stop}};
// The string ids equal CMD_PLAY and CMD_STOP, so a button's tip text can be loaded by its command
// id.
const STRING_RESOURCE STRINGS[] = {{10, "再生します"}, {11, "停止します"}};

// Turns 16 rows of characters into palette indexes, top row first.
void FillPicture(BYTE* out, const char* const* rows)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char c = rows[y][x];
            // Letters go on from the digits: '9' gives 9 and 'a' gives 10. In PLAY_ROWS the 'a' at
            // row 3, column 4 puts 10 into out[3 * 16 + 4], which is out[52].
            out[y * 16 + x] = c == '.' ? 7 : (c >= 'a' ? BYTE(10 + c - 'a') : BYTE(c - '0'));
        }
}

constexpr int CMD_PLAY = 10;
constexpr int CMD_STOP = 11;
// Timer ids on the frame; WM_TIMER hands them back in wParam, so they must differ from each other.
constexpr UINT_PTR TIMER_POSITION = 1;
constexpr UINT_PTR TIMER_QUIT = 2;

HWND g_frame = nullptr;
HWND g_toolbar = nullptr;
// Null until main creates the status window; WM_SIZE tests it because the frame exists earlier.
HWND g_status = nullptr;
MCIDEVICEID g_device = 0;
// Negative means the program stays open after the notice; 0 is a valid delay.
int g_quit_after = -1;

// Asks the open device for position and length and writes both into the first part of the status
// window. The replies are divided by 1000 for display, so 1500 of 2000 reads "1.500 / 2.000 s".
// MM_MCINOTIFY reads this text back, so the format also reaches the printed line.
void ShowPosition()
{
    MCI_STATUS_PARMS pos, len;
    pos.dwItem = MCI_STATUS_POSITION;
    len.dwItem = MCI_STATUS_LENGTH;
    // MCI_WAIT makes the call return with the answer already in dwReturn.
    mciSendCommandA(g_device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&pos));
    mciSendCommandA(g_device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&len));
    char text[96];
    std::snprintf(text, sizeof text, "%.3f / %.3f s", double(pos.dwReturn) / 1000.0, double(len.dwReturn) / 1000.0);
    SendMessageA(g_status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

// Starts playing and returns at once: MCI_NOTIFY asks for an MM_MCINOTIFY message to the window in
// dwCallback when playing ends. The timer and the buttons change only if the command was accepted,
// since otherwise no notice would come to set them back.
void Play()
{
    MCI_PLAY_PARMS play;
    play.dwCallback = reinterpret_cast<DWORD_PTR>(g_frame);
    if (mciSendCommandA(g_device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)) == 0) {
        SetTimer(g_frame, TIMER_POSITION, 77, nullptr);
        // TB_ENABLEBUTTON takes the command id, not the button's index; the low word of lParam is
        // the new state.
        SendMessageA(g_toolbar, TB_ENABLEBUTTON, CMD_PLAY, MAKELONG(FALSE, 0));
        SendMessageA(g_toolbar, TB_ENABLEBUTTON, CMD_STOP, MAKELONG(TRUE, 0));
    }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        if (g_status) {
            RECT c, s;
            // Keeps the status window's own height and puts it along the bottom edge.
            // GetWindowRect gives screen coordinates, so only the difference is used: a bar 20
            // high in a client area 150 high goes to y = 130.
            GetClientRect(hwnd, &c);
            GetWindowRect(g_status, &s);
            MoveWindow(g_status, 0, c.bottom - (s.bottom - s.top), c.right, s.bottom - s.top, TRUE);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == CMD_PLAY)
            Play();
        // The buttons are not touched here; that is left to MM_MCINOTIFY, which handles a finished
        // and an interrupted play alike.
        if (LOWORD(wParam) == CMD_STOP)
            mciSendCommandA(g_device, MCI_STOP, MCI_WAIT, 0);
        return 0;
    case WM_TIMER:
        if (wParam == TIMER_POSITION)
            ShowPosition();
        if (wParam == TIMER_QUIT)
            PostQuitMessage(0);
        return 0;
    case MM_MCINOTIFY: {
        // The timer goes first, so that no later tick can write a plain position over the final
        // text.
        KillTimer(hwnd, TIMER_POSITION);
        ShowPosition();
        char text[128];
        // Takes the position text before the ending is added, so the printed line below carries
        // the numbers alone.
        GetWindowTextA(g_status, text, sizeof text);
        std::string done = std::string(text) + (wParam == MCI_NOTIFY_SUCCESSFUL ? "  — 再生終了" : "  — 中断");
        SendMessageA(g_status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(done.c_str()));
        SendMessageA(g_toolbar, TB_ENABLEBUTTON, CMD_PLAY, MAKELONG(TRUE, 0));
        SendMessageA(g_toolbar, TB_ENABLEBUTTON, CMD_STOP, MAKELONG(FALSE, 0));
        std::printf("notice %s at %s\n", wParam == MCI_NOTIFY_SUCCESSFUL ? "successful" : "cut", text);
        // Flushed at once, so that a program reading the output through a pipe sees the notice
        // while the window is still open.
        std::fflush(stdout);
        if (g_quit_after >= 0)
            SetTimer(hwnd, TIMER_QUIT, UINT(g_quit_after), nullptr);
        return 0;
    }
    case WM_DROPFILES: {
        char name[MAX_PATH];
        HDROP drop = reinterpret_cast<HDROP>(wParam);
        // Index 0 asks for the first dropped file; its name is shown, and the open device stays as
        // it is. DragFinish releases the drop handle, so it must follow the query.
        if (DragQueryFileA(drop, 0, name, MAX_PATH))
            SendMessageA(g_status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(name));
        DragFinish(drop);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string file;
    // Stopping at i + 1 < argc guarantees that argv[i + 1] is a value; an option given as the last
    // argument is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--file"))
            file = argv[i + 1];
        if (!std::strcmp(argv[i], "--quit-after"))
            g_quit_after = std::atoi(argv[i + 1]);
    }
    TempDir dir;
    if (file.empty()) {
        // 2 * 22050 = 44100 mono samples make two seconds. The peak of 8000 stays well inside the
        // 16-bit limit of 32767, and at 440 Hz one wave takes about 50 samples.
        std::vector<int32_t> samples;
        for (int i = 0; i < 2 * 22050; ++i)
            samples.push_back(int32_t(8000.0 * std::sin(i * 2.0 * 3.14159265358979 * 440.0 / 22050.0)));
        file = dir.file("tone.wav");
        WriteFileBytes(file, BuildPcmWav(1, 22050, 16, samples));
    }
    FillPicture(g_play, PLAY_ROWS);
    FillPicture(g_stop, STOP_ROWS);
    HINSTANCE instance = ProgramInstance();
    RegisterBitmapResources(instance, BITMAPS, 2);
    RegisterStringResources(instance, STRINGS, 2);

    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour given as a class brush is its index plus one, which keeps index 0 apart from
    // a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "controls_demo";
    RegisterClassA(&wc);
    g_frame = CreateWindowExA(0, "controls_demo", "controls demo", WS_OVERLAPPEDWINDOW, 60, 60, 420, 160, nullptr,
                              nullptr, instance, nullptr);
    // Starts at 1 x 1 because the size needed is known only once the buttons are in; CCS_NORESIZE
    // leaves the sizing to the MoveWindow below.
    g_toolbar = CreateWindowExA(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NORESIZE, 0, 3, 1,
                                1, g_frame, reinterpret_cast<HMENU>(uintptr_t(103)), instance, nullptr);
    // The toolbar must know the size of TBBUTTON before any button is added.
    SendMessageA(g_toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[3];
    // The separator takes index 0, so the two real buttons have the indexes 1 and 2, the same as
    // their bitmap ids.
    buttons[0].fsStyle = TBSTYLE_SEP;
    for (int i = 1; i < 3; ++i) {
        TBADDBITMAP add;
        add.hInst = instance;
        add.nID = UINT_PTR(i);
        // TB_ADDBITMAP returns the index of the picture just added, which is what iBitmap needs.
        buttons[i].iBitmap = int(SendMessageA(g_toolbar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add)));
        buttons[i].idCommand = i == 1 ? CMD_PLAY : CMD_STOP;
        buttons[i].fsState = TBSTATE_ENABLED;
    }
    SendMessageA(g_toolbar, TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(buttons));
    HWND tip = reinterpret_cast<HWND>(SendMessageA(g_toolbar, TB_GETTOOLTIPS, 0, 0));
    for (int i = 1; i < 3; ++i) {
        TOOLINFOA ti;
        ti.hwnd = g_toolbar;
        ti.uId = UINT_PTR(i);
        // Here the toolbar is asked by index, not by command id. The rectangle is in the toolbar's
        // own coordinates, matching ti.hwnd.
        SendMessageA(g_toolbar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&ti.rect));
        char text[64];
        LoadStringA(instance, UINT(i == 1 ? CMD_PLAY : CMD_STOP), text, sizeof text);
        ti.lpszText = text;
        SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    // The last button's right and bottom edges give the size of the whole toolbar.
    RECT last;
    SendMessageA(g_toolbar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
    MoveWindow(g_toolbar, 0, 3, last.right, last.bottom, TRUE);
    g_status = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", g_frame, 102);
    DragAcceptFiles(g_frame, TRUE);

    MCI_OPEN_PARMSA open;
    open.lpstrElementName = file.c_str();
    // The device id is 0 because there is none yet; the open call returns it in wDeviceID. Play
    // and ShowPosition need it, so g_device is set before either can run.
    MCIERROR e = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open));
    if (e) {
        std::fprintf(stderr, "cannot open %s (error %u)\n", file.c_str(), unsigned(e));
        return 1;
    }
    g_device = open.wDeviceID;
    ShowWindow(g_frame, SW_SHOWDEFAULT);
    Play();

    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // The device is closed after the loop, when no more timer messages are dispatched that would
    // ask it for a position.
    mciSendCommandA(g_device, MCI_CLOSE, MCI_WAIT, 0);
    return int(m.wParam);
}
