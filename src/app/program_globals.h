#pragma once
// The program's one project and its program-wide state, shared by every window of the program.
// Engine code never uses these: it works on the model it is given, so the command-line renderer
// and the tests build their own.
#include "app/program_state.h"
#include "model/track_data.h"
#include "platform/win_types.h"

extern TRACK_DATA_CLASS g_track_data;  // the project
extern PROGRAM_STATE g_program;        // settings path, counts, rates, colours, project path, flag
extern HINSTANCE g_instance;           // source of every resource; set by the program entry
