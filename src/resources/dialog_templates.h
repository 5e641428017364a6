#pragma once
// The program's dialog templates as data: the about box, the WAVE output dialog, the play dialog
// and the small parameter dialogs, every control with its id, text and place in dialog units.
#include "platform/dialog_resources.h"
#include "resources/resource_list.h"

// Static text items that no code addresses.
constexpr int IDC_STATIC_TEXT = -1;

// Every template of the program, in id order. The table is static and stays valid for the run.
RESOURCE_LIST<DIALOG_RESOURCE> ProgramDialogs();

// Registers ProgramDialogs() under `instance`, replacing the dialog table registered there before.
void RegisterDialogTemplates(HINSTANCE instance);
