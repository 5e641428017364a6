#pragma once
// The shapes of the program's resource tables (menus, accelerator tables, strings), which the
// program writes as C++ data and registers under its instance before it creates any window. No Qt.
#include "platform/winuser.h"

#include <cstddef>

// One menu item. Items are listed in order, depth first: an item with MF_POPUP opens a submenu
// holding the items that follow it with level + 1, up to the next item of its own level or lower.
// Level 0 is the menu itself (the titles of a menu bar).
struct MENU_ITEM_RESOURCE {
    int level = 0;
    const char* text = "";  // UTF-8, "&" and "\t..." kept as they are
    UINT id = 0;            // command id; unused for MF_POPUP and MF_SEPARATOR
    UINT flags = 0;         // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
};

struct MENU_RESOURCE {
    WORD id = 0;
    const MENU_ITEM_RESOURCE* items = nullptr;
    size_t count = 0;
};

struct ACCELERATOR_RESOURCE {
    WORD id = 0;
    const ACCEL* entries = nullptr;
    size_t count = 0;
};

struct STRING_RESOURCE {
    UINT id = 0;
    const char* text = "";  // UTF-8
};

// The tables stay owned by the caller (static data) and must outlive their use. A later call for the
// same instance replaces the earlier tables of that kind.
void RegisterMenuResources(HINSTANCE instance, const MENU_RESOURCE* menus, size_t count);
void RegisterAcceleratorResources(HINSTANCE instance, const ACCELERATOR_RESOURCE* tables, size_t count);
void RegisterStringResources(HINSTANCE instance, const STRING_RESOURCE* strings, size_t count);

// The program's instance, as WinMain receives it.
HINSTANCE ProgramInstance();
