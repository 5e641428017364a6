/*
 * Runs a check without root's rights, in a child when the tests are root, and opens the folders
 * such a child must pass. Call OpenToOthers on the test paths before RunAsOrdinaryUser.
 */
#include "support/ordinary_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Trailing slashes go, so "/tmp/" gives "/tmp" and the callers can append their own.
std::string TempRoot()
{
    std::string root = std::filesystem::temp_directory_path().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

// The cases live in the temp folder; when another user cannot get to it (TMPDIR inside a
// private home), they cannot run, and no folder outside the tests' own is opened to make them.
bool TempRootReachableByOthers()
{
    const std::string root = TempRoot();
    // Walks upwards: "/home/u/tmp", "/home/u", "/home". One folder without search rights blocks
    // the whole path.
    for (size_t end = root.size(); end != std::string::npos && end > 0; end = root.rfind('/', end - 1)) {
        struct stat info {};
        if (::stat(root.substr(0, end).c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    }
    return true;
}

}  // namespace

int RunAsOrdinaryUser(const std::function<int()>& check)
{
    // Already an ordinary user: no child, and the result comes back unmasked.
    if (::geteuid() != 0) return check();
    if (!TempRootReachableByOthers()) return -1;
    const struct passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The user id goes last, since giving it up first would take away the right to change
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(255);
        ::_exit(check() & 0x7F);
    }
    int status = 0;
    // 255 is reserved for a failed switch; masking with 0x7F keeps check results below it.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

void OpenToOthers(const std::string& path, unsigned mode)
{
    (void)::chmod(path.c_str(), mode);
    const std::string inside = TempRoot() + "/";
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1)) {
        const std::string folder = path.substr(0, slash);
        // Stops at the temp folder itself, which is never changed.
        if (folder.size() <= inside.size() || folder.compare(0, inside.size(), inside) != 0) break;
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0)
            (void)::chmod(folder.c_str(), (info.st_mode & 07777) | S_IXOTH | S_IXGRP);
    }
}
