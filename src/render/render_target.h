#pragma once
// Where a render writes its bytes. A render that fails (a full disk, a file-size limit, no memory)
// must not cost the user the file an earlier render left at that path, so the bytes go to a
// temporary file beside the output, renamed over it once complete. Devices, named pipes, files
// with other links or another owner, and outputs in folders we cannot write are written directly.
#include <string>

struct RENDER_TARGET {
    std::string final_path;  // the output, its symbolic links followed (the link stays a link)
    std::string written;     // the file written: the temporary, or final_path itself
    bool temporary = false;
    bool existed = false;
    unsigned mode = 0;  // of the file replaced, given to the temporary before it takes its place
};

// Chooses the file to write for path and, for a temporary, creates it empty. False, with errno
// telling why, when no temporary could be made where one was chosen.
bool PrepareRenderTarget(const char* path, RENDER_TARGET* target);

// Puts a complete temporary in the output's place; nothing for a direct write. False, with
// errno telling why; the temporary is then still there for DropRenderTarget.
bool CommitRenderTarget(RENDER_TARGET* target);

// After a failed run: removes the temporary, or the direct output when the run began writing it
// (a part-written file would claim data it lacks); an output the run never opened stays. errno
// is kept.
void DropRenderTarget(RENDER_TARGET* target, bool begun);
