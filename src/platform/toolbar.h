#pragma once
// The toolbar control and its tooltip control: layer-drawn, driven by messages. No Qt.
#include "platform/winuser.h"

#define TOOLBARCLASSNAME "ToolbarWindow32"
#define TOOLTIPS_CLASS "tooltips_class32"

// ---- Toolbar messages (wParam, lParam) ----
#define TB_ENABLEBUTTON 0x0401      // command, MAKELONG(enable, 0) → TRUE when the button exists
#define TB_CHECKBUTTON 0x0402       // command, MAKELONG(check, 0)
#define TB_PRESSBUTTON 0x0403       // command, MAKELONG(press, 0)
#define TB_ISBUTTONENABLED 0x0409   // command → non-zero when enabled
#define TB_ISBUTTONCHECKED 0x040A
#define TB_ISBUTTONPRESSED 0x040B
#define TB_SETSTATE 0x0411          // command, MAKELONG(state, 0)
#define TB_GETSTATE 0x0412          // command → state, or -1 without such a button
#define TB_ADDBITMAP 0x0413         // image count, TBADDBITMAP* → index of the first image, or -1
#define TB_ADDBUTTONSA 0x0414       // count, TBBUTTON* → TRUE
#define TB_BUTTONCOUNT 0x0418       // → entries, separators included
#define TB_GETITEMRECT 0x041D       // index, RECT* (client coordinates) → TRUE when the entry exists
#define TB_BUTTONSTRUCTSIZE 0x041E  // sizeof(TBBUTTON), 0
#define TB_AUTOSIZE 0x0421
#define TB_GETTOOLTIPS 0x0423       // → the tooltip control
#define TB_SETTOOLTIPS 0x0424       // tooltip control, 0

#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_FLAT 0x0800

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

#define CCS_TOP 0x01
#define CCS_BOTTOM 0x03
#define CCS_NORESIZE 0x04
#define CCS_NOPARENTALIGN 0x08
#define CCS_ADJUSTABLE 0x20
#define CCS_NODIVIDER 0x40

#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif

// Geometry of the layer's toolbar, in pixels: entries sit in one row from the left edge.
constexpr int TOOLBAR_ROW_TOP = 2;
constexpr int TOOLBAR_BUTTON_WIDTH = 23;
constexpr int TOOLBAR_BUTTON_HEIGHT = 22;
constexpr int TOOLBAR_SEPARATOR_WIDTH = 8;
constexpr int TOOLBAR_IMAGE_SIZE = 16;

struct TBBUTTON {
    int iBitmap = 0;       // image index (for a separator: unused)
    int idCommand = 0;     // 0 for separators
    BYTE fsState = 0;      // TBSTATE_*
    BYTE fsStyle = 0;      // TBSTYLE_BUTTON, TBSTYLE_SEP
    BYTE bReserved[6] = {};
    DWORD_PTR dwData = 0;
    INT_PTR iString = 0;   // text labels are not supported
};

// A bitmap resource of the instance (nID is its number), or with hInst NULL an HBITMAP in nID.
struct TBADDBITMAP {
    HINSTANCE hInst = nullptr;
    UINT_PTR nID = 0;
};

// ---- Tooltip messages ----
#define TTM_ACTIVATE 0x0401       // TRUE / FALSE, 0
#define TTM_SETDELAYTIME 0x0403
#define TTM_ADDTOOLA 0x0404       // 0, TOOLINFOA* → TRUE; the text is copied
#define TTM_DELTOOLA 0x0405       // 0, TOOLINFOA* (hwnd, uId)
#define TTM_NEWTOOLRECTA 0x0406   // 0, TOOLINFOA* (hwnd, uId, rect)
#define TTM_GETTEXTA 0x040B       // 0, TOOLINFOA* (hwnd, uId, lpszText buffer of 80 bytes)
#define TTM_GETTOOLCOUNT 0x040D
#define TTM_RELAYEVENT 0x0407     // 0, MSG* of a mouse message in a tool's window (client point in lParam)
#define TTF_IDISHWND 0x01
#define TTF_SUBCLASS 0x10

// The delay before a tip shows over a resting pointer.
constexpr int TOOLTIP_DELAY_MS = 500;

struct TOOLINFOA {
    UINT cbSize = sizeof(TOOLINFOA);
    UINT uFlags = 0;
    HWND hwnd = nullptr;      // the window holding the tool (the toolbar)
    UINT_PTR uId = 0;         // the tool's id (the toolbar entry's index)
    RECT rect;                // the tool's area in hwnd's client coordinates
    HINSTANCE hinst = nullptr;
    char* lpszText = nullptr;  // UTF-8
    LPARAM lParam = 0;
};

// Common-control initialisation: the layer's controls are always there, so these only answer TRUE.
#define ICC_BAR_CLASSES 0x00000004u
#define ICC_PROGRESS_CLASS 0x00000020u
struct INITCOMMONCONTROLSEX {
    DWORD dwSize = sizeof(INITCOMMONCONTROLSEX);
    DWORD dwICC = 0;
};
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
