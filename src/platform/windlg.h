#pragma once
// Modal dialogs from templates, the dialog controls (buttons, edits, statics, combo boxes,
// trackbars, progress bars) and message boxes of our Win32-like layer. No Qt here. Text is UTF-8.
#include "platform/dialog_resources.h"
#include "platform/winuser.h"

// ---- Dialog styles ----
#define DS_3DLOOK 0x0004u
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_CENTER 0x0800u
#define DS_CENTERMOUSE 0x1000u
#define DM_GETDEFID 0x0400
#define DC_HASDEFID 0x534B

// ---- Buttons ----
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BS_CHECKBOX 0x0002u
#define BS_AUTOCHECKBOX 0x0003u
#define BS_RADIOBUTTON 0x0004u
#define BS_GROUPBOX 0x0007u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_TYPEMASK 0x000Fu
#define BS_NOTIFY 0x4000u
#define BN_CLICKED 0
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// ---- Statics and edits ----
#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_RIGHT 0x0002u
#define SS_ICON 0x0003u
#define SS_ETCHEDHORZ 0x0010u
#define SS_ETCHEDVERT 0x0011u
#define SS_ETCHEDFRAME 0x0012u
#define SS_TYPEMASK 0x001Fu
#define SS_NOPREFIX 0x0080u
#define ES_LEFT 0x0000u
#define ES_AUTOHSCROLL 0x0080u
#define EN_CHANGE 0x0300
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1

// ---- Combo boxes ----
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_SORT 0x0100u
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_FINDSTRINGEXACT 0x0158
#define CB_ERR (-1)
#define CBN_SELCHANGE 1

// ---- Progress bars ----
#define PBM_SETRANGE 0x0401
#define PBM_SETPOS 0x0402
#define PBM_DELTAPOS 0x0403
#define PBM_SETRANGE32 0x0406
#define PBM_GETRANGE 0x0407
#define PBM_GETPOS 0x0408

// ---- Trackbars ----
#define TBS_HORZ 0x0000u
#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
#define TBS_TOP 0x0004u
#define TBS_LEFT 0x0004u
#define TBS_BOTH 0x0008u
#define TBS_NOTICKS 0x0010u
#define TBM_GETPOS 0x0400
#define TBM_GETRANGEMIN 0x0401
#define TBM_GETRANGEMAX 0x0402
#define TBM_SETPOS 0x0405
#define TBM_SETRANGE 0x0406
#define TBM_SETRANGEMIN 0x0407
#define TBM_SETRANGEMAX 0x0408
#define TBM_SETTICFREQ 0x0414
#define TBM_SETPAGESIZE 0x0415
#define TBM_GETPAGESIZE 0x0416
#define TBM_SETLINESIZE 0x0417
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---- Dialogs ----
// Runs the dialog of template `name` (MAKEINTRESOURCE) modally: the owner's top-level window is
// disabled, WM_INITDIALOG gets `param` in lParam, and the call returns the value given to EndDialog
// once the dialog is destroyed. -1 when the template is missing or the dialog cannot be created.
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
// Records the result and hides the dialog; it ends when the current message has been handled.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The default processing of the dialog class; a dialog procedure's FALSE leads here.
LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels with the dialog's font metrics.
BOOL MapDialogRect(HWND dialog, RECT* rect);

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
// Copies at most capacity - 1 bytes and a NUL; returns the length copied.
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int capacity);
// Writes the value as decimal ("%d" when is_signed, else "%u").
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Reads leading blanks, an optional sign (when is_signed) and decimal digits: "12abc" is 12. No
// number, or one out of range, gives 0 with *ok FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `id` and clears every other button whose id lies in [first, last].
BOOL CheckRadioButton(HWND dialog, int first, int last, int id);

// ---- Message boxes ----
// Modal over the owner; returns IDOK, IDCANCEL, IDYES or IDNO (0 when it cannot be shown).
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
