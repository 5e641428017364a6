#pragma once
// The program's one project and its program-wide state, shared by every window of the program.
// Engine code never uses these: it works on the model it is given, so the command-line renderer
// and the tests build their own.
#include "app/program_state.h"
#include "model/overview_loader.h"
#include "model/track_data.h"
#include "platform/win_types.h"

extern TRACK_DATA_CLASS g_track_data;  // the project
extern PROGRAM_STATE g_program;        // settings path, counts, rates, colours, project path, flag
extern HINSTANCE g_instance;           // source of every resource; set by the program entry

// The reader of the project's overviews while the main window lives; null otherwise, when
// overviews are read on the spot.
extern OVERVIEW_LOADER* g_overview_loader;
// How that loader reads an overview; null: from the files (tests put a slow disk here).
extern OVERVIEW_LOADER::READ g_overview_read;

// Queues a read for each slot of the project that waits for its overview; nothing without a
// loader.
void RequestMissingOverviews();
