#pragma once
// The binary project file (.sbp).
#include <cstdint>

#include "model/view_scale.h"

class TRACK_DATA_CLASS;

constexpr int32_t WAVE_ENTRY_BYTES = 296;
constexpr int32_t TRACK_ENTRY_BYTES = 38;
constexpr int32_t CLIP_ENTRY_BYTES = 356;

// Writes the project through a temporary file beside path that replaces it only when complete.
// False when the path is missing, a source path does not fit its field, or anything fails to be
// written; the previous file is then left as it was.
bool WriteProject(const char* path, const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view,
                  const VIEW_SCALE& input_view);

// Reads a whole project into a fresh model and views, rebuilds the overviews with the live
// model's overview settings, and only then replaces *model and the two views. False for a
// missing path, a file that cannot be opened or is malformed: nothing is changed then.
bool ReadProject(const char* path, TRACK_DATA_CLASS* model, VIEW_SCALE* output_view,
                 VIEW_SCALE* input_view);
