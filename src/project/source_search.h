#pragma once
// Finding sources that moved: a project names its sources by full path, so a project moved
// together with its sources (or sources moved on their own) opens with rows whose files are
// missing. Each is looked for by its file name, first in the project's folder and the folders up
// to two levels below it, then in the folder where the last source found lies (the last row
// before it whose file is there, at its own path or where the search found it); a file is taken
// only when it holds the same format and number of frames as the row recorded.
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

class TRACK_DATA_CLASS;

struct SOURCE_MOVE {
    int32_t slot = -1;
    std::string from;  // the path the project names
    std::string to;    // where the same file was found
};

// The file name of a path: what follows its last "/" or "\".
std::string SourceFileName(const std::string& path);

// Whether the file at path can take the place of the source recorded in entry: a source readable
// now with the same format tag, channels, rate and sample width, and the same frame count.
bool SameSourceAs(const WAVE_ENTRY& entry, const std::string& path);

// For every filled slot whose file is missing, the file found for it, in slot order; slots for
// which nothing fits are left out. project_path is the project file's path (its folder is where
// the search starts); empty: only the folders of sources found (none, then).
std::vector<SOURCE_MOVE> FindMovedSources(const TRACK_DATA_CLASS& model, const std::string& project_path);
