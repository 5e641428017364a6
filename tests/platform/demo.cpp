// A small program on the platform layer alone: a frame with a menu bar, a pane with a client edge
// and scroll bars, some drawing, and a popup menu on the right button. Options:
//   --popup-after MS   open the pane's popup menu by itself after MS milliseconds
//   --quit-after MS    end the program after MS milliseconds
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/resources.h"
#include "platform/windows.h"

namespace {

// The first number is the level: a 0 entry stands on the bar and the 1 entries after it form its
// menu. The third is the command id that FrameProc prints; 102 also ends the program.
const MENU_ITEM_RESOURCE BAR[] = {
    {0, "ﾌｧｲﾙ(&F)", 0, MF_POPUP},
    {1, "新規作成(&N)", 100, 0},
    {1, "上書き保存(&S)\tCtrl+S", 101, MF_GRAYED},
    {1, "", 0, MF_SEPARATOR},
    {1, "終了(&X)", 102, 0},
    {0, "表示(&V)", 0, MF_POPUP},
    {1, "拡大表示(&B)\tF6", 103, MF_CHECKED},
};
// The outer entry is there only to hold the menu: PopupAt takes submenu 0 of it, and the entry's
// own title does not become a line of the popup.
const MENU_ITEM_RESOURCE POPUP[] = {
    {0, "ﾎﾟｯﾌﾟｱｯﾌﾟ(&P)", 0, MF_POPUP},
    {1, "ﾃﾞｰﾀ ｺﾋﾟｰ/移動(&C)...", 200, 0},
    {1, "ﾃﾞｰﾀ 削除(&D)\tDelete", 201, MF_GRAYED},
};
const MENU_RESOURCE MENUS[] = {{1, BAR, sizeof BAR / sizeof BAR[0]}, {2, POPUP, sizeof POPUP / sizeof POPUP[0]}};

HWND g_frame = nullptr;
HWND g_pane = nullptr;
// Horizontal scroll position, kept within 0 to 100 by PaneProc. DrawPane uses it directly as a
// shift in pixels.
int g_scroll = 20;

constexpr UINT_PTR TIMER_POPUP = 1;
constexpr UINT_PTR TIMER_QUIT = 2;

// Takes a point in the pane's client area and converts it, since TrackPopupMenu wants screen
// coordinates. The frame is the owner, so the chosen command arrives in FrameProc. The menu is
// loaded afresh each time and destroyed once tracking is over, which frees its submenu too.
void PopupAt(int x, int y)
{
    HMENU menu = LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(2));
    POINT p{x, y};
    ClientToScreen(g_pane, &p);
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, p.x, p.y, 0, g_frame, nullptr);
    DestroyMenu(menu);
}

// Paints the whole pane back to front: white ground, grid, wave, clip and label. It draws through
// GetDC, outside BeginPaint and EndPaint, so the caller must already have validated the window.
void DrawPane(HWND hwnd)
{
    RECT c;
    GetClientRect(hwnd, &c);
    HDC dc = GetDC(hwnd);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &c, white);
    DeleteObject(white);
    HPEN grid = CreatePen(PS_SOLID, 1, RGB(160, 160, 224));
    // The earlier pen is kept and put back before DeleteObject, because an object still selected
    // into a device context must not be deleted. The wave, clip and font below follow the same
    // order.
    HGDIOBJ old = SelectObject(dc, grid);
    for (int x = 0; x < c.right; x += 40) {
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, c.bottom);
    }
    SelectObject(dc, old);
    DeleteObject(grid);
    HPEN wave = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
    old = SelectObject(dc, wave);
    int mid = c.bottom / 2;
    MoveToEx(dc, 0, mid, nullptr);
    for (int x = 0; x < c.right; x += 4) {
        // Points alternate below and above the middle line. With mid 100, g_scroll 20 and x 4, the
        // height is (28 + 60) % 99 = 88 and the sign is minus, so y = 12. The inner test keeps the
        // divisor at 1 or more in a very low pane.
        int y = mid + ((x / 4) % 2 ? -1 : 1) * ((x * 7 + g_scroll * 3) % (mid > 1 ? mid - 1 : 1));
        LineTo(dc, x, y);
    }
    SelectObject(dc, old);
    DeleteObject(wave);
    HBRUSH clip = CreateSolidBrush(RGB(255, 220, 160));
    HGDIOBJ old_brush = SelectObject(dc, clip);
    // The clip moves left as the scroll grows: at 20 it spans x 40 to 200. The label below uses
    // the same shift, 4 pixels inside the corner.
    Rectangle(dc, 60 - g_scroll, 30, 220 - g_scroll, 70);
    SelectObject(dc, old_brush);
    DeleteObject(clip);
    HFONT font = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    HGDIOBJ old_font = SelectObject(dc, font);
    // Without this the text would be drawn on a filled background box over the clip's colour.
    SetBkMode(dc, TRANSPARENT);
    const char* label = "clip.wav 0:01.500";
    TextOutA(dc, 64 - g_scroll, 34, label, static_cast<int>(std::strlen(label)));
    SelectObject(dc, old_font);
    DeleteObject(font);
    ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK PaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        SetScrollRange(hwnd, SB_HORZ, 0, 100, TRUE);
        SetScrollRange(hwnd, SB_VERT, 0, 10, TRUE);
        return 0;
    case WM_PAINT:
        // The default handling validates the window; without it WM_PAINT would keep coming back.
        // It runs first so that its background erasing cannot cover the drawing.
        DefWindowProcA(hwnd, msg, wParam, lParam);
        DrawPane(hwnd);
        return 0;
    case WM_HSCROLL:
        if (LOWORD(wParam) == SB_THUMBPOSITION || LOWORD(wParam) == SB_LINERIGHT || LOWORD(wParam) == SB_LINELEFT) {
            // A thumb message carries the new position in the high word; the arrows step by 5 from
            // the present one.
            int pos = LOWORD(wParam) == SB_THUMBPOSITION ? HIWORD(wParam)
                                                         : g_scroll + (LOWORD(wParam) == SB_LINERIGHT ? 5 : -5);
            // Held to the range set in WM_SIZE: 98 plus a step of 5 gives 103, which becomes 100.
            g_scroll = pos < 0 ? 0 : (pos > 100 ? 100 : pos);
            SetScrollPos(hwnd, SB_HORZ, g_scroll, TRUE);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_RBUTTONDOWN:
        PopupAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        // The pane is null while the frame is being created. The 16 taken off leaves a margin of 8
        // on each side.
        if (g_pane)
            MoveWindow(g_pane, 8, 8, LOWORD(lParam) - 16, HIWORD(lParam) - 16, TRUE);
        return 0;
    case WM_TIMER:
        if (wParam == TIMER_POPUP) {
            // Makes the timer fire once. It has to stop before PopupAt, which runs its own message
            // loop while the menu is open and would otherwise let the timer fire again.
            KillTimer(hwnd, TIMER_POPUP);
            PopupAt(120, 60);
        } else if (wParam == TIMER_QUIT) {
            // Leaves by the same way as command 102: WM_DESTROY posts the quit message that ends
            // the loop in main.
            DestroyWindow(hwnd);
        }
        return 0;
    case WM_COMMAND:
        std::printf("command %u\n", unsigned(LOWORD(wParam)));
        std::fflush(stdout);
        if (LOWORD(wParam) == 102)
            DestroyWindow(hwnd);
        return 0;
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
    int popup_after = -1, quit_after = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        // ++i steps over the value, so it is not examined as an option itself.
        if (std::string(argv[i]) == "--popup-after")
            popup_after = std::atoi(argv[++i]);
        else if (std::string(argv[i]) == "--quit-after")
            quit_after = std::atoi(argv[++i]);
    }
    // Must come before the windows, as the frame's menu is loaded from this table.
    RegisterMenuResources(ProgramInstance(), MENUS, 2);
    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = FrameProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "demo_frame";
    RegisterClassA(&wc);
    // The same structure serves for the second class; style, cursor and background stay as set for
    // the frame.
    wc.lpfnWndProc = PaneProc;
    wc.lpszClassName = "demo_pane";
    RegisterClassA(&wc);

    // WS_CLIPCHILDREN keeps the frame's background painting off the pane.
    g_frame = CreateWindowExA(0, "demo_frame", "Platform demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 480,
                              320, nullptr, LoadMenuA(ProgramInstance(), MAKEINTRESOURCE(1)), ProgramInstance(), nullptr);
    g_pane = CreateWindowExA(WS_EX_CLIENTEDGE, "demo_pane", "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 8, 8,
                             400, 200, g_frame, nullptr, ProgramInstance(), nullptr);
    if (!g_frame || !g_pane)
        return 1;
    ShowWindow(g_frame, SW_SHOWDEFAULT);
    // -1 means the option was not given, so a delay of 0 still starts the timer.
    if (popup_after >= 0)
        SetTimer(g_frame, TIMER_POPUP, UINT(popup_after), nullptr);
    if (quit_after >= 0)
        SetTimer(g_frame, TIMER_QUIT, UINT(quit_after), nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return static_cast<int>(m.wParam);
}
