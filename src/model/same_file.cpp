/*
 * Tells whether two paths name one file: device and inode decide when both exist, the resolved
 * path text when neither does.
 */
#include "model/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {

// The absolute path with every existing folder's links resolved; empty when it cannot be made.
std::string ResolvedPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) return std::string();
    return resolved.lexically_normal().string();
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    struct stat info_a {};
    struct stat info_b {};
    const bool a_exists = ::stat(a.c_str(), &info_a) == 0;
    const bool b_exists = ::stat(b.c_str(), &info_b) == 0;
    if (a_exists && b_exists) return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
    if (a_exists || b_exists) return false;
    const std::string resolved_a = ResolvedPath(a);
    // Paths that cannot be resolved both come back empty and would compare equal, so an empty
    // result is ruled out first.
    return !resolved_a.empty() && resolved_a == ResolvedPath(b);
}
