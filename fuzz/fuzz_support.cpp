/*
 * Gives the process one scratch folder, made on first use and cached in g_folder, and moves whole
 * files in and out of it. ScratchFile builds its paths through Folder(), so the folder exists
 * before the first write. A folder that cannot be made, a failed write and a failed Require print
 * to stderr and abort, and abort skips the atexit clean-up.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

std::string g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

const std::string& Folder()
{
    if (g_folder.empty()) {
        struct stat info;
        const char* base = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : nullptr;
        if (!base) base = std::getenv("TMPDIR");
        if (!base || !*base) base = "/tmp";
        std::string pattern = std::string(base) + "/sonabind-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable copy with its own terminator.
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            std::fprintf(stderr, "cannot make a scratch folder under %s\n", base);
            std::abort();
        }
        g_folder = name.data();
        std::atexit(RemoveFolder);
    }
    return g_folder;
}

}  // namespace

std::string ScratchFile(const char* name) { return Folder() + "/" + name; }

void PutScratchBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && (size == 0 || std::fwrite(data, 1, size, f) == size);
    // fclose comes before the ok test, so a short write still closes the handle, and a failed
    // flush counts too.
    if (!f || std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
        std::abort();
    }
}

std::string GetScratchBytes(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}
