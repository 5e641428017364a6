#pragma once
// The shape of the program's dialog templates, which the program writes as C++ data and registers
// under its instance, like the tables of platform/resources.h. No Qt.
#include "platform/winuser.h"

#include <cstddef>

// Built-in control class names a template item may name; any other name is a window class the
// program registered itself (created with the dialog as parent, drawn by the layer).
#define WC_BUTTON "BUTTON"
#define WC_EDIT "EDIT"
#define WC_STATIC "STATIC"
#define WC_COMBOBOX "COMBOBOX"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define PROGRESS_CLASS "msctls_progress32"

// One control, in dialog units relative to the dialog's client area. For a drop-down combo box, cy
// is the height of the dropped list, as the templates give it.
struct DIALOG_ITEM_RESOURCE {
    const char* class_name = WC_STATIC;
    const char* text = "";  // UTF-8
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;  // WS_CHILD is implied; WS_VISIBLE, WS_GROUP, WS_TABSTOP as given
    DWORD ex_style = 0;
};

// One dialog. cx x cy is the client size in dialog units, derived from the template font. x and y
// are kept as the template gives them; the layer centres a dialog over its owner (DS_CENTERMOUSE:
// on the pointer) and keeps it on the screen.
struct DIALOG_RESOURCE {
    WORD id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    const char* title = "";      // UTF-8
    int font_points = 9;
    const char* font_face = "";  // UTF-8, as CreateFontA takes it
    const DIALOG_ITEM_RESOURCE* items = nullptr;  // creation order
    size_t count = 0;
};

// The tables stay owned by the caller (static data). A later call for the same instance replaces
// the earlier dialog table.
void RegisterDialogResources(HINSTANCE instance, const DIALOG_RESOURCE* dialogs, size_t count);
