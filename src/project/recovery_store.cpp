/*
 * Keeps one on-disk copy of the running program's project and claims copies whose lock no one else
 * holds. Saving encodes the model into memory first, then writes the info file and the project
 * file, either on the calling thread or on a writer thread. The id in own_id_, once set, has its
 * locked descriptor in locks_, next to those of copies taken by TakeLeftovers; the operations that
 * release or discard a copy refuse that id so the pair stays together. Operations that write,
 * list, remove or adopt join the writer thread first, so at most one write is in flight.
 */
#include "project/recovery_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "model/file_save.h"
#include "project/project_file.h"

namespace {

// TakeLeftovers accepts an info file only when it starts with exactly these bytes, so changing the
// text makes the original paths of copies already on disk unreadable.
constexpr char INFO_HEADER[] = "sonabind recovery 1\n";
constexpr unsigned COPY_MODE = 0600;

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// Every missing folder down to path, each private to the user.
bool MakeFolders(const std::string& path)
{
    // Starting at 1 skips the root slash: "/a/b" makes "/a" at position 2 and "/a/b" at position
    // 4.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the last part must be
    // confirmed to be a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives -1 when the file cannot be examined, which TakeLeftovers takes as the copy being gone.
int64_t ModifiedNs(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

std::string RecoveryFolderFor(const char* xdg_state_home, const char* home)
{
    std::string base;
    if (IsAbsolute(xdg_state_home))
        base = xdg_state_home;
    else if (IsAbsolute(home))
        base = std::string(home) + "/.local/state";
    else
        return std::string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/sonabind/recovery/";
}

RECOVERY_STORE::RECOVERY_STORE(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

RECOVERY_STORE::~RECOVERY_STORE()
{
    // Joining comes first because destroying a joinable std::thread ends the program, and because
    // the locks must cover the files until the last write is done.
    Wait();
    for (const auto& held : locks_) close(held.second);
}

std::string RECOVERY_STORE::PathOf(const std::string& id, const char* extension) const
{
    return folder_ + id + extension;
}

int RECOVERY_STORE::Lock(const std::string& id, bool create_new) const
{
    // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
    // hold the lock after this process has closed it. With O_EXCL an existing lock file makes the
    // open fail, so a new id cannot land on one in use.
    const int flags = O_RDWR | O_CLOEXEC | O_CREAT | (create_new ? O_EXCL : 0);
    const int fd = open(PathOf(id, ".lock").c_str(), flags, COPY_MODE);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void RECOVERY_STORE::Unlock(const std::string& id)
{
    const auto held = locks_.find(id);
    if (held == locks_.end()) return;
    close(held->second);
    locks_.erase(held);
}

void RECOVERY_STORE::DeleteFiles(const std::string& id) const
{
    std::remove(PathOf(id, ".sbp").c_str());
    std::remove(PathOf(id, ".info").c_str());
    // Last, while still held: a program that opened it meanwhile finds no copy behind it.
    std::remove(PathOf(id, ".lock").c_str());
}

bool RECOVERY_STORE::Prepare()
{
    if (folder_.empty() || !MakeFolders(folder_.substr(0, folder_.size() - 1))) return false;
    // The folders are checked on each call, but the id and its lock are made once and kept until
    // Remove.
    if (!own_id_.empty()) return true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The time is read once, so the attempt number is what tells one try from the next: the suffix
    // goes from -0 to -15.
    for (int attempt = 0; attempt < 16 && own_id_.empty(); ++attempt) {
        char id[64];
        std::snprintf(id, sizeof id, "%ld-%llx-%d", static_cast<long>(getpid()),
                      static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                      attempt);
        const int fd = Lock(id, true);
        if (fd < 0) continue;
        own_id_ = id;
        locks_[own_id_] = fd;
    }
    return !own_id_.empty();
}

bool RECOVERY_STORE::SaveCopy(const std::string& info_path, const std::string& info, const std::string& copy_path,
                              const std::vector<uint8_t>& bytes)
{
    // The info file goes first because leftovers are found by their .sbp file: a first save cut
    // short between the two leaves nothing that would be listed.
    if (!SaveWholeFile(info_path, info.data(), info.size(), COPY_MODE)) return false;
    if (!SaveWholeFile(copy_path, bytes.data(), bytes.size(), COPY_MODE)) return false;
    // The user's unsaved work: for the user alone, as the folder is.
    (void)chmod(copy_path.c_str(), COPY_MODE);
    return true;
}

bool RECOVERY_STORE::Write(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view,
                           const VIEW_SCALE& input_view, const std::string& original_path)
{
    Wait();
    std::vector<uint8_t> bytes;
    if (!Prepare() || !EncodeProject(model, output_view, input_view, &bytes)) return false;
    if (!SaveCopy(PathOf(own_id_, ".info"), std::string(INFO_HEADER) + original_path + "\n", PathOf(own_id_, ".sbp"),
                  bytes))
        return false;
    has_copy_ = true;
    return true;
}

bool RECOVERY_STORE::WriteBeside(const TRACK_DATA_CLASS& model, const VIEW_SCALE& output_view,
                                 const VIEW_SCALE& input_view, const std::string& original_path)
{
    // Also needed for the assignment to writer_ below: assigning to a std::thread that is still
    // joinable ends the program.
    Wait();
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!Prepare() || !EncodeProject(model, output_view, input_view, bytes.get())) return false;
    const std::string info_path = PathOf(own_id_, ".info");
    const std::string info = std::string(INFO_HEADER) + original_path + "\n";
    const std::string copy_path = PathOf(own_id_, ".sbp");
    try {
        // The lambda holds its own strings and a share of the bytes, so it needs neither this
        // call's locals nor the model, which may go on changing. The originals stay usable here if
        // the thread cannot start.
        writer_ = std::thread([info_path, info, copy_path, bytes] { (void)SaveCopy(info_path, info, copy_path, *bytes); });
    } catch (const std::system_error&) {
        if (!SaveCopy(info_path, info, copy_path, *bytes)) return false;  // no thread to be had
    }
    has_copy_ = true;
    return true;
}

void RECOVERY_STORE::Wait()
{
    if (writer_.joinable()) writer_.join();
}

void RECOVERY_STORE::Remove()
{
    Wait();
    if (own_id_.empty()) return;
    // The files go while the lock is still held, and own_id_ is cleared last because both calls
    // take it by reference.
    DeleteFiles(own_id_);
    Unlock(own_id_);
    own_id_.clear();
    has_copy_ = false;
}

std::vector<RECOVERY_COPY> RECOVERY_STORE::TakeLeftovers()
{
    Wait();
    std::vector<std::pair<int64_t, RECOVERY_COPY>> found;
    DIR* dir = folder_.empty() ? nullptr : opendir(folder_.c_str());
    if (!dir) return {};
    // Names are gathered before any locking, since Lock can create files in the very folder being
    // read.
    std::vector<std::string> ids;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sbp") == 0) ids.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    for (const std::string& id : ids) {
        // Skips this program's own copy and those already taken, so a second call does not list
        // them again.
        if (locks_.count(id)) continue;
        const int fd = Lock(id, false);
        if (fd < 0) continue;
        // Another program may have discarded it between the listing and the lock.
        const int64_t stamp = ModifiedNs(PathOf(id, ".sbp"));
        // Lock creates a missing lock file, so the one left behind for a vanished copy is removed
        // here.
        if (stamp < 0) {
            std::remove(PathOf(id, ".lock").c_str());
            close(fd);
            continue;
        }
        locks_[id] = fd;
        RECOVERY_COPY copy;
        copy.id = id;
        copy.project_file = PathOf(id, ".sbp");
        const std::string info = ReadWhole(PathOf(id, ".info"));
        // A missing, short or foreign info file fails this test and leaves original_path empty;
        // the copy is still listed.
        if (info.compare(0, sizeof INFO_HEADER - 1, INFO_HEADER) == 0) {
            copy.original_path = info.substr(sizeof INFO_HEADER - 1);
            // Only the one newline added on saving is dropped, so a path that itself ends in a
            // newline comes back whole.
            if (!copy.original_path.empty() && copy.original_path.back() == '\n') copy.original_path.pop_back();
        }
        found.emplace_back(stamp, copy);
    }
    // Newest first; equal times fall back to the id so that the order does not depend on the
    // folder listing.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.id < b.second.id;
    });
    std::vector<RECOVERY_COPY> copies;
    for (auto& f : found) copies.push_back(std::move(f.second));
    return copies;
}

void RECOVERY_STORE::Release(const std::string& id)
{
    if (id != own_id_) Unlock(id);
}

void RECOVERY_STORE::Discard(const std::string& id)
{
    if (id == own_id_ || !locks_.count(id)) return;
    DeleteFiles(id);
    Unlock(id);
}

void RECOVERY_STORE::Adopt(const std::string& id)
{
    Wait();
    // Checked before Remove, so that an id not held here does not cost the program its present
    // copy.
    if (id == own_id_ || !locks_.count(id)) return;
    Remove();
    // The lock taken in TakeLeftovers stays in locks_ and now serves as the lock of the program's
    // own copy.
    own_id_ = id;
    has_copy_ = true;
}
