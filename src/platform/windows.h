#pragma once
// The program's one include for the layer: types, GDI and the window side.
#include "platform/win_types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/windlg.h"
#include "platform/commdlg.h"
