#include "model/file_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Writes every piece next gives from the start of the file; *size becomes their total.
bool WritePieces(int fd, const SAVE_PIECES& next, size_t* size)
{
    *size = 0;
    for (;;) {
        const void* piece = nullptr;
        size_t length = 0;
        if (!next(&piece, &length)) {
            if (errno == 0) errno = EIO;
            return false;
        }
        if (length == 0) return true;
        if (!WriteAllAt(fd, static_cast<const char*>(piece), length, static_cast<off_t>(*size))) return false;
        *size += length;
    }
}

bool ReadAll(int fd, std::vector<char>* bytes)
{
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes->insert(bytes->end(), buffer, buffer + got);
        at += got;
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Target(const std::string& path) { return FollowLinks(path); }

// Temporaries ".sonabind-PID-N.tmp" that a process killed during a save (or a render) left in
// folder: those of processes that no longer run are removed; ours and live ones' stay.
void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = ".sonabind-";
    const std::string suffix = ".tmp";
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || !end || *end != '-' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        struct stat info;
        // Only plain files of this user: never a link that could point elsewhere.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
}

// The file keeps its inode: the old bytes are read first and written back when anything fails.
bool RewriteInPlace(const std::string& target, const SAVE_PIECES& next)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    std::vector<char> old;
    const bool readable = ::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || (errno = EINVAL, false)) &&
                          ReadAll(fd, &old);
    if (!readable) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    size_t size = 0;
    errno = 0;
    bool ok = WritePieces(fd, next, &size) && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        const int error = errno;
        (void)WriteAllAt(fd, old.data(), old.size(), 0);
        (void)::ftruncate(fd, static_cast<off_t>(old.size()));
        (void)::fsync(fd);
        errno = error;
    }
    if (::close(fd) != 0 && ok) ok = false;
    return ok;
}

}  // namespace

std::string FollowLinks(const std::string& path)
{
    // As the kernel does: at most 40 links, then the path stands as it is.
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size()) return at;
        const std::string next(target.data(), static_cast<size_t>(length));
        at = next[0] == '/' ? next : FolderOf(at) + "/" + next;
    }
    return path;
}

bool SaveWholeFile(const std::string& path, const void* data, size_t size, unsigned new_file_mode)
{
    bool given = false;
    return SaveWholeFileInPieces(
        path,
        [&](const void** piece, size_t* length) {
            *piece = data;
            *length = given ? 0 : size;
            given = true;
            return true;
        },
        new_file_mode);
}

bool SaveWholeFileInPieces(const std::string& path, const SAVE_PIECES& next, unsigned new_file_mode)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string target = Target(path);
    struct stat old_info;
    const bool exists = ::stat(target.c_str(), &old_info) == 0;
    if (exists) {
        if (S_ISDIR(old_info.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // Renaming would get past a file the user may not write to.
        if (::access(target.c_str(), W_OK) != 0) return false;
        if (!S_ISREG(old_info.st_mode)) {
            errno = EINVAL;
            return false;
        }
        // A rename would cut the other links off, or hand the file to its saver.
        if (old_info.st_nlink > 1 || old_info.st_uid != ::geteuid()) return RewriteInPlace(target, next);
    }

    const std::string folder = FolderOf(target);
    {
        const int error = errno;
        RemoveStaleTemporaries(folder);
        errno = error;
    }
    // A name of our own rather than one derived from the target, which could be too long.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/.sonabind-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : new_file_mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // No room of our own beside it: a file that is there can still be rewritten.
        if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            const int error = errno;
            if (RewriteInPlace(target, next)) return true;
            if (errno == 0) errno = error;
        }
        return false;
    }
    size_t size = 0;
    errno = 0;
    bool ok = WritePieces(fd, next, &size) && ::fsync(fd) == 0;
    if (ok && exists) ok = ::fchmod(fd, old_info.st_mode & 07777) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}
