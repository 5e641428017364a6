#pragma once
// The reasons shown in the status bar beside the beep when an action is refused.
#include <string>

#include "wave/pcm_format.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

// Why the file at path cannot be loaded as a source, naming its file name; empty for a file that
// can be. format is what the reader found in it.
std::string SourceRefusalText(WAVE_VERDICT verdict, const PCM_FORMAT& format, const std::string& path);
// The same for any source (JudgeSourceFile), with libsndfile's reason where it refused the file.
std::string SourceRefusalText(const SOURCE_INFO& info, const std::string& path);

extern const char REFUSE_DROP_OVERLAP[];       // a clip dropped where it would touch another
extern const char REFUSE_NUDGE_NO_ROOM[];      // arrow keys where the clips have no room
extern const char REFUSE_SPLIT_HERE[];         // a cut not strictly inside a clip
extern const char REFUSE_PASTE_NO_ROOM[];      // pasted clips that would overlap or leave the tracks
extern const char REFUSE_DROP_OUTSIDE[];       // a clip dropped off the tracks
extern const char REFUSE_COPY_NO_ROOM[];       // copy / move onto a span that is not free
extern const char REFUSE_COPY_TOO_LATE[];
extern const char REFUSE_COPY_NO_TRACK[];      // copy / move to a track that does not exist      // copy / move past the last time a clip can have
extern const char REFUSE_NO_TRACK[];           // a track command away from any track
extern const char REFUSE_OUTPUT_EMPTY[];       // the output dialog with no file name
extern const char REFUSE_OUTPUT_IS_PROJECT[];  // the output is the open project's file
// The output is the source file of a row.
std::string OutputIsSourceText(int row);
// The output file could not be made or written.
std::string OutputFailedText(const std::string& path);
