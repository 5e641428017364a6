#pragma once
// The status window (one part, layer-drawn) and status-text drawing. No Qt.
#include "platform/wingdi.h"
#include "platform/winuser.h"

#define STATUSCLASSNAME "msctls_statusbar32"

#define SB_SETTEXTA 0x0401        // part | SBT_* flags, text → TRUE
#define SB_GETTEXTA 0x0402        // part, buffer → MAKELONG(length, flags)
#define SB_GETTEXTLENGTHA 0x0403  // part → MAKELONG(length, flags)
#define SB_SETPARTS 0x0404        // count, int[] right edges (-1: to the right edge) → TRUE
#define SB_GETPARTS 0x0406        // capacity, int[] or NULL → count
#define SB_SIMPLE 0x0409
#define SB_GETRECT 0x040A         // part, RECT* → TRUE

#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBARS_SIZEGRIP 0x0100

// Creates a visible status window along the parent's bottom, at its natural height.
HWND CreateStatusWindowA(LONG style, const char* text, HWND parent, UINT id);
// Fills rect with the button face and draws text left-aligned with a small indent, vertically
// centred, in the DC's font and the button-text colour; with a sunken border unless SBT_NOBORDERS.
void DrawStatusTextA(HDC dc, const RECT* rect, const char* text, UINT flags);
#define DrawStatusText DrawStatusTextA
