// Renders that fail half-way (no memory, a file-size limit, few file descriptors) and signals
// meant for the process: what is left on disk, and which thread the signals reach.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "render/mix_fixture.h"
#include "render/mixdown.h"
#include "support/guarded_call.h"
#include "support/wav_builder.h"

// Allocations let through before one fails; -1: none fails.
static int g_allocations_before_failure = -1;

// Every plain new in the test program comes through here. The counter lets that many requests
// pass, fails the next one and then disarms itself: set to 2, the first two succeed, the third
// throws and the fourth succeeds.
void* operator new(std::size_t size)
{
    if (g_allocations_before_failure == 0) {
        // Disarmed before the throw, so that allocations made while the failure is being handled
        // succeed and each run meets one failure.
        g_allocations_before_failure = -1;
        throw std::bad_alloc();
    }
    if (g_allocations_before_failure > 0) --g_allocations_before_failure;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// GCC 12 takes the replaced pair for a mismatch once both are inlined into one caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The standard library's temporary buffers (stable_sort) take the nothrow form; left to the
// sanitizer's own, it would be freed here by a different allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Going through the throwing form makes nothrow requests count towards the planned failure
    // too, and turns that failure into the null their callers test for.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using fixture::AddClip;
using fixture::AddConstant;
using fixture::Format;

namespace {

const std::vector<uint8_t> OLD_RENDER = {'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'r', 'e', 'n', 'd', 'e', 'r'};

// Names in the folder besides the given ones: temporaries left behind.
std::vector<std::string> Leftovers(const TempDir& dir, const std::vector<std::string>& known)
{
    std::vector<std::string> left;
    if (DIR* d = opendir(dir.path().c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            bool is_known = false;
            // A known name that is absent from the folder is no error; only unlisted names are
            // reported.
            for (const std::string& k : known) is_known = is_known || k == name;
            if (!is_known) left.push_back(name);
        }
        closedir(d);
    }
    return left;
}

// The model's sources are wave files inside dir, so the caller keeps dir alive for as long as it
// renders the model.
TRACK_DATA_CLASS TwoTracks(const TempDir& dir)
{
    TRACK_DATA_CLASS model;
    AddClip(&model, 0, 0, AddConstant(&model, dir.file("a.wav"), 8000, 8000, 300), 0, 8000);
    AddClip(&model, 1, 250, AddConstant(&model, dir.file("b.wav"), 8000, 4000, -70), 0, 4000);
    return model;
}

TEST(RenderFailure, AFailedRenderLeavesTheFileThatWasThere)
{
    TempDir dir;
    TRACK_DATA_CLASS model = TwoTracks(dir);
    const std::string out = dir.file("out.wav");
    // The reference is rendered with the same format and length before any failure is armed.
    ASSERT_TRUE(Mixdown(&model, dir.file("whole.wav").c_str(), Format(2, 8000, 16), 1500, nullptr, 1));
    const std::vector<uint8_t> whole = ReadFileBytes(dir.file("whole.wav"));
    const std::vector<std::string> known = {"a.wav", "b.wav", "whole.wav", "out.wav"};

    // Every allocation of a run in turn fails, planning first: the earlier render stays.
    bool rendered = false;
    // The number of allocations need not be known: n grows until a render succeeds. If a run makes
    // three and cannot do without any, n = 0, 1 and 2 fail and n = 3 ends the loop.
    for (int n = 0; n < 100000 && !rendered; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        // Written before the counter is armed, because the helpers allocate as well and would use
        // up the count.
        WriteFileBytes(out, OLD_RENDER);
        g_allocations_before_failure = n;
        rendered = Mixdown(&model, out.c_str(), Format(2, 8000, 16), 1500, nullptr, 1);
        // A successful run can leave the counter above zero, which would make a later allocation
        // in the checks fail.
        g_allocations_before_failure = -1;
        if (!rendered) {
            ASSERT_EQ(ReadFileBytes(out), OLD_RENDER);
            ASSERT_EQ(Leftovers(dir, known), std::vector<std::string>{});
        }
    }
    // Tells a loop that ended in a complete render from one that ran into its bound.
    ASSERT_TRUE(rendered);
    EXPECT_EQ(ReadFileBytes(out), whole);
    EXPECT_EQ(Leftovers(dir, known), std::vector<std::string>{});

    // A file-size limit met on the way (SIGXFSZ ignored, as the renderer does).
    WriteFileBytes(out, OLD_RENDER);
    const int status = RunGuarded([&] {
        signal(SIGXFSZ, SIG_IGN);
        // The render needs 1500 ms x 8000 Hz = 12000 frames of 4 bytes, 48000 bytes, so it meets
        // the 10000-byte limit part way. The hard limit drops too, and an unprivileged process
        // cannot raise that again.
        struct rlimit limit = {10000, 10000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        // Cleared so that EFBIG can only come from this render, which must still report it after
        // its own clean-up. The codes 10, 11 and 12 tell which step went wrong.
        errno = 0;
        if (Mixdown(&model, out.c_str(), Format(2, 8000, 16), 1500, nullptr, 1)) return 11;
        return errno == EFBIG ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(out), OLD_RENDER);
    EXPECT_EQ(Leftovers(dir, known), std::vector<std::string>{});
}

TEST(RenderFailure, ALinkIsWrittenThroughAndKeptAndTheReplacedFileKeepsItsMode)
{
    TempDir dir;
    TRACK_DATA_CLASS model = TwoTracks(dir);
    ASSERT_TRUE(Mixdown(&model, dir.file("whole.wav").c_str(), Format(1, 8000, 8), 700, nullptr, 1));
    const std::vector<uint8_t> whole = ReadFileBytes(dir.file("whole.wav"));
    // A relative target is resolved from the link's folder, not the working directory. It does not
    // exist yet, so the render has to create it.
    ASSERT_EQ(symlink("target.wav", dir.file("dangling.wav").c_str()), 0);
    WriteFileBytes(dir.file("old.wav"), OLD_RENDER);
    // An unusual mode, set by chmod because that ignores the umask; a replacement file created
    // with common default permissions would show.
    ASSERT_EQ(chmod(dir.file("old.wav").c_str(), 0604), 0);
    ASSERT_EQ(symlink(dir.file("old.wav").c_str(), dir.file("live.wav").c_str()), 0);
    for (const char* name : {"dangling.wav", "live.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Mixdown(&model, dir.file(name).c_str(), Format(1, 8000, 8), 700, nullptr, 1));
        struct stat st {};
        // lstat examines the link itself, where stat would follow it and report the target's type.
        ASSERT_EQ(lstat(dir.file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadFileBytes(dir.file(name)), whole);
    }
    struct stat st {};
    ASSERT_EQ(stat(dir.file("old.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFileBytes(dir.file("target.wav")), whole);
}

// The signal mask of every thread of the process but the caller's.
std::vector<std::string> OtherThreadsBlocked()
{
    std::vector<std::string> masks;
    // The kernel's thread id is what the entries of /proc/self/task are named by.
    const long self = syscall(SYS_gettid);
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.' || std::atol(e->d_name) == self) continue;
            // A thread may end between the listing and this open; the stream then yields no lines
            // and adds no mask.
            std::ifstream status(std::string("/proc/self/task/") + e->d_name + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigBlk:", 0) == 0) masks.push_back(line.substr(7));
        }
        closedir(d);
    }
    return masks;
}

TEST(RenderFailure, MixingThreadsLeaveTheProcessSignalsToTheWritingThread)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    const int32_t src = AddConstant(&model, dir.file("long.wav"), 8000, 400000, 1000);
    for (int t = 0; t < 4; ++t) AddClip(&model, t, 0, src, 0, 400000);
    fixture::RECORDER rec;
    std::vector<std::string> masks;
    rec.on_progress = [&](int32_t percent) {
        // Keeps the first non-empty sample, taken while the render is still under way.
        if (percent > 0 && masks.empty()) masks = OtherThreadsBlocked();
    };
    ASSERT_TRUE(Mixdown(&model, dir.file("out.wav").c_str(), Format(1, 8000, 16), 50000, &rec, 4));
    // Without this, an empty list would pass the loop below unchecked.
    ASSERT_FALSE(masks.empty()) << "the mixing threads were not seen";
    for (const std::string& hex : masks) {
        // The kernel prints the mask in hexadecimal with signal s at bit s - 1: SIGINT, 2, is 0x2
        // and SIGTERM, 15, is 0x4000. strtoull skips the tab left in front of the digits.
        const unsigned long long mask = std::strtoull(hex.c_str(), nullptr, 16);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) EXPECT_TRUE(mask & (1ull << (s - 1))) << s << " " << hex;
    }
}

TEST(RenderFailure, FewFreeFileDescriptorsStillRenderEverySource)
{
    TempDir dir;
    TRACK_DATA_CLASS model;
    for (int i = 0; i < 120; ++i) {
        // Each source has its own level, from 100 to 219, so leaving one out changes the mix.
        const int32_t src = AddConstant(&model, dir.file("s" + std::to_string(i) + ".wav"), 8000, 800, 100 + i);
        AddClip(&model, i, i, src, 0, 800);
    }
    ASSERT_TRUE(Mixdown(&model, dir.file("free.wav").c_str(), Format(1, 8000, 16), 300, nullptr, 1));
    const std::vector<uint8_t> expected = ReadFileBytes(dir.file("free.wav"));
    const int status = RunGuarded([&] {
        int in_use = 0;
        // Counted inside the guarded call, right before the limit is set, because descriptors
        // already open use up the allowance: with 10 in use the limit becomes 50, against 120
        // sources.
        if (DIR* d = opendir("/proc/self/fd")) {
            while (const dirent* e = readdir(d)) in_use += e->d_name[0] != '.';
            closedir(d);
        }
        // Room for 40 more files: far fewer than the sources.
        struct rlimit limit = {static_cast<rlim_t>(in_use + 40), static_cast<rlim_t>(in_use + 40)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
        if (!Mixdown(&model, dir.file("few.wav").c_str(), Format(1, 8000, 16), 300, nullptr, 1)) return 11;
        return 0;
    });
    // Stops here on failure, since few.wav is worth comparing only after a render that reported
    // success.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("few.wav")), expected);
}

}  // namespace
