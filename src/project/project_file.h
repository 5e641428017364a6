#pragma once
// The binary project file (.sbp).
#include <cstdint>
#include <vector>

#include "model/records.h"
#include "model/view_scale.h"

class TRACK_DATA_CLASS;

constexpr int32_t WAVE_ENTRY_BYTES = 296;
constexpr int32_t TRACK_ENTRY_BYTES = 38;
constexpr int32_t CLIP_ENTRY_BYTES = 356;

// Writes the project whole (SaveWholeFile: through a temporary file beside path where the folder
// can be written, else rewritten in place).
// False when the path is missing, a source path does not fit its field, or anything fails to be
// written; the previous file is then left as it was.
[[nodiscard]] bool WriteProject(const char* path, const TRACK_DATA_CLASS& model,
                                const VIEW_SCALE& output_view, const VIEW_SCALE& input_view);

// The bytes WriteProject would write, into *bytes (replaced): a copy of the project that can be
// saved later, or elsewhere, while the model goes on changing. False as WriteProject is.
[[nodiscard]] bool EncodeProject(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view,
                                 const VIEW_SCALE& input_view, std::vector<uint8_t>* bytes);

// Reads a whole project into a fresh model and views, rebuilds the overviews with the live
// model's overview settings, and only then replaces *model and the two views. False for a
// missing path, a file that cannot be opened or is malformed: nothing is changed then.
// Bytes after the last clip record are ignored.
[[nodiscard]] bool ReadProject(const char* path, TRACK_DATA_CLASS* model, VIEW_SCALE* output_view,
                               VIEW_SCALE* input_view);

// The records' file layouts. Each Put appends exactly its record's bytes to *out; each Get
// decodes that many bytes at bytes. The fields standing for memory addresses are written as 0
// and ignored when read.

// Stores the path as EncodeStoredText gives it, NUL-terminated and zero-filled. False, *out
// unchanged, when the stored path needs more than PATH_BYTES - 1 bytes or holds a NUL.
[[nodiscard]] bool PutWaveEntry(std::vector<uint8_t>* out, const WAVE_ENTRY& entry);
// False when the path field has no terminator. The overview is left empty; the stored
// overview_step and overview_size are taken as they are.
[[nodiscard]] bool GetWaveEntry(const uint8_t* bytes, WAVE_ENTRY* entry);

// The stored clip_count is track.clips.size(); the clips themselves follow as their own records.
void PutTrackEntry(std::vector<uint8_t>* out, const TRACK_ENTRY& track);
// Fills every field but the clips, and gives the stored clip_count (possibly negative).
void GetTrackEntry(const uint8_t* bytes, TRACK_ENTRY* track, int32_t* clip_count);

// Envelope counts are stored and read as they are, whatever their value.
void PutClipEntry(std::vector<uint8_t>* out, const CLIP_ENTRY& clip);
CLIP_ENTRY GetClipEntry(const uint8_t* bytes);
