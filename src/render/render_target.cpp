#include "render/render_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "model/file_save.h"

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool PrepareRenderTarget(const char* path, RENDER_TARGET* target)
{
    *target = RENDER_TARGET{};
    target->final_path = FollowLinks(path ? path : "");
    target->written = target->final_path;
    struct stat info;
    if (::stat(target->final_path.c_str(), &info) == 0) {
        target->existed = true;
        target->mode = info.st_mode & 07777;
        // A rename would cut other links off or hand the file to us; a device takes the bytes.
        if (!S_ISREG(info.st_mode) || info.st_nlink > 1 || info.st_uid != ::geteuid()) return true;
        // A file the user may not write is refused by the direct open, never renamed over.
        if (::access(target->final_path.c_str(), W_OK) != 0) return true;
    }
    const std::string folder = FolderOf(target->final_path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return true;
    // The same names as project saves, so that leftovers of a killed run are known as ours.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp =
            folder + "/.sonabind-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            target->written = temp;
            target->temporary = true;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool CommitRenderTarget(RENDER_TARGET* target)
{
    if (!target->temporary) return true;
    if (target->existed && ::chmod(target->written.c_str(), target->mode) != 0) return false;
    if (::rename(target->written.c_str(), target->final_path.c_str()) != 0) return false;
    target->temporary = false;
    target->written = target->final_path;
    return true;
}

void DropRenderTarget(RENDER_TARGET* target, bool begun)
{
    const int error = errno;
    if (target->temporary)
        ::unlink(target->written.c_str());
    else if (begun && !target->written.empty())
        std::remove(target->written.c_str());
    target->temporary = false;
    errno = error;
}
