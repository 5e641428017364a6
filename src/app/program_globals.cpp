#include "app/program_globals.h"

TRACK_DATA_CLASS g_track_data;
PROGRAM_STATE g_program;
HINSTANCE g_instance = nullptr;
