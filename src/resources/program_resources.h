#pragma once
// The program's menus, accelerator table and status-bar help strings, and the registration of those
// and of its pictures with the platform layer, which finds them by number under the program's
// instance.
#include "platform/resources.h"
#include "resources/resource_list.h"

// Registers menus 2000, 2001 and 2002, accelerator table 2000, the help strings 55530..55574, the
// toolbar bitmaps, icon 3503 and the dialog templates under `instance`, replacing whatever was
// registered there before.
// Call it before the first window is created. The tables are static, so the registration stays
// valid for the whole run.
void RegisterProgramResources(HINSTANCE instance);

// The registered tables themselves.
RESOURCE_LIST<MENU_RESOURCE> ProgramMenus();
RESOURCE_LIST<ACCELERATOR_RESOURCE> ProgramAccelerators();
RESOURCE_LIST<STRING_RESOURCE> ProgramStrings();
