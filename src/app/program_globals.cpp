/*
 * Defines the project and state shared program-wide, and queues missing overviews when a loader is
 * set.
 */
#include "app/program_globals.h"

#include "model/overview_loader.h"

TRACK_DATA_CLASS g_track_data;
PROGRAM_STATE g_program;
HINSTANCE g_instance = nullptr;
OVERVIEW_LOADER* g_overview_loader = nullptr;
OVERVIEW_LOADER::READ g_overview_read;

void RequestMissingOverviews()
{
    if (g_overview_loader) g_overview_loader->RequestMissing(g_track_data);
}
