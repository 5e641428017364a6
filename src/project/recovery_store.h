#pragma once
// Recovery copies: what a running program keeps of its unsaved project so that a crash, a kill or
// a logout loses nothing. A copy is three files in the recovery folder, named after the copy's id:
// "<id>.sbp", the project in the project file's own format; "<id>.info", the path of the project
// file it belongs to (empty for a project never saved); and "<id>.lock", which the program owning
// the copy holds locked (flock) for as long as it runs. A copy whose lock nobody holds was left by
// a program that is no longer running. Copies of programs running side by side stay apart: each
// program writes only its own, and takes a left one only while it holds that copy's lock.
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "model/view_scale.h"

class TRACK_DATA_CLASS;

// "<base>/sonabind/recovery/", base being xdg_state_home when it is an absolute path, else home's
// ".local/state"; empty when neither is absolute.
std::string RecoveryFolderFor(const char* xdg_state_home, const char* home);

struct RECOVERY_COPY {
    std::string id;
    std::string project_file;   // "<id>.sbp": what ReadProject reads
    std::string original_path;  // the project it belongs to; empty for a project never saved
};

class RECOVERY_STORE {
public:
    // Nothing is made until the first copy is written.
    explicit RECOVERY_STORE(std::string folder);
    // Lets go of the locks; the files stay (a program that ends without Remove leaves its copy).
    ~RECOVERY_STORE();
    RECOVERY_STORE(const RECOVERY_STORE&) = delete;
    RECOVERY_STORE& operator=(const RECOVERY_STORE&) = delete;

    const std::string& Folder() const { return folder_; }

    // Writes this program's copy (each file through a temporary file and a rename), making the
    // folder (mode 0700), the copy's id and its lock on first use. False when it could not be
    // written; a copy written before then stays as it was.
    bool Write(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view, const VIEW_SCALE& input_view,
               const std::string& original_path);
    // As Write, but only the copy into memory is made here: the files are written by a thread of
    // their own, so that a large project's write (and its flush to disc) holds up nothing. False
    // when the copy could not be begun. Every other operation waits for that write first.
    bool WriteBeside(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view, const VIEW_SCALE& input_view,
                     const std::string& original_path);
    // Waits for a write begun by WriteBeside.
    void Wait();
    // This program has a copy on disk.
    bool HasCopy() const { return has_copy_; }
    // Deletes this program's copy and its lock; the next Write starts a new one.
    void Remove();

    // The copies left by programs no longer running, newest first. Each is locked by this program
    // until it is released, discarded or adopted; the copies of running programs are not listed.
    std::vector<RECOVERY_COPY> TakeLeftovers();
    // Unlocks a taken copy and keeps its files, for a later start.
    void Release(const std::string& id);
    // Deletes a taken copy.
    void Discard(const std::string& id);
    // A taken copy becomes this program's own (written over by the next Write, removed by Remove);
    // this program's previous copy, if any, is deleted.
    void Adopt(const std::string& id);

private:
    std::string PathOf(const std::string& id, const char* extension) const;
    // Opens and locks "<id>.lock" without waiting; -1 when another program holds it.
    int Lock(const std::string& id, bool create_new) const;
    void DeleteFiles(const std::string& id) const;
    // The folder, the id and its lock, made on first use; false when they cannot be.
    bool Prepare();
    // Writes the two files of this program's copy.
    static bool SaveCopy(const std::string& info_path, const std::string& info, const std::string& copy_path,
                         const std::vector<uint8_t>& bytes);
    void Unlock(const std::string& id);

    std::string folder_;
    std::string own_id_;
    bool has_copy_ = false;
    std::map<std::string, int> locks_;  // id -> locked descriptor
    std::thread writer_;
};
