/*
 * Turns a source's peak summary and overview into one cache file and back. ReadSourceIdentity
 * gives the key: FileFor names the file from part of it, and Load compares the whole of it with
 * the header before mapping the pairs in place. Store writes the same layout to a temporary file,
 * renames it over the old entry and then calls Trim. The offsets in Load and Store must change
 * together. Processes share nothing but the folder, so each step allows for files that appear or
 * vanish meanwhile.
 */
#include "model/peak_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr char MAGIC[8] = {'S', 'B', 'P', 'E', 'A', 'K', 'S', '1'};
// Magic at 0, five 64-bit identity fields from 8, two 32-bit fields at 48, the frame count at 56,
// two more 32-bit fields at 64 and the pair count at 72: 80 bytes, a multiple of 8.
constexpr int64_t HEADER_BYTES = 80;
constexpr int64_t CHECK_BYTES = 4096;
constexpr char SUFFIX[] = ".peaks";

// Takes the hash so far, so that hashing the head and then the tail gives the same as hashing both
// joined.
uint64_t Fnv(uint64_t hash, const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Copied byte for byte, so p needs no alignment and the value keeps the machine's own byte order.
void Put64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint64_t Get64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Rounds up to a multiple of 8: 0 stays 0, 13 becomes 16, 16 stays 16.
int64_t Padded(int64_t n) { return (n + 7) / 8 * 8; }

// Reaching the end of the file before n bytes is a failure too, as when a file shrinks after its
// size was taken; n of 0 succeeds without reading.
bool ReadAll(int fd, int64_t offset, uint8_t* out, int64_t n)
{
    while (n > 0) {
        const ssize_t got = pread(fd, out, static_cast<size_t>(n), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += got;
        n -= got;
    }
    return true;
}

// Goes on from the descriptor's own position, so calls in a row lay their parts end to end.
bool WriteAll(int fd, const uint8_t* bytes, int64_t n)
{
    while (n > 0) {
        const ssize_t put = write(fd, bytes, static_cast<size_t>(n));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        n -= put;
    }
    return true;
}

// Makes each leading part in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the root's
// slash.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty()) return false;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what a plain file of that name gives, so the end result is checked to be a
    // folder.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The bytes of a mapped cache file, unmapped with the last summary that reads them.
struct MAPPING {
    void* base = nullptr;
    size_t size = 0;
    // base is set only once mmap has succeeded, so a failed mapping is not unmapped.
    ~MAPPING()
    {
        if (base) munmap(base, size);
    }
};

}  // namespace

bool ReadSourceIdentity(const char* path, SOURCE_IDENTITY* identity)
{
    if (!path || !identity) return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Size, time and bytes all come from the one open descriptor, so a rename over the path
    // meanwhile cannot mix two files.
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    SOURCE_IDENTITY id;
    if (ok) {
        id.device = static_cast<uint64_t>(st.st_dev);
        id.inode = static_cast<uint64_t>(st.st_ino);
        id.size = static_cast<uint64_t>(st.st_size);
        id.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // A file rewritten within one tick of the clock keeps its time; its ends rarely stay the
        // same as well.
        uint8_t bytes[CHECK_BYTES];
        uint64_t hash = 14695981039346656037ull;
        const int64_t head = std::min<int64_t>(CHECK_BYTES, st.st_size);
        ok = ReadAll(fd, 0, bytes, head);
        if (ok) hash = Fnv(hash, bytes, static_cast<size_t>(head));
        // The tail never overlaps the head. Of 10000 bytes, 0 to 4095 and 5904 to 9999 are hashed;
        // of 5000, the tail is the 904 bytes after the head; of 3000, the head is everything and
        // the tail is empty.
        const int64_t tail_at = std::max<int64_t>(head, st.st_size - CHECK_BYTES);
        const int64_t tail = st.st_size - tail_at;
        if (ok && tail > 0) {
            ok = ReadAll(fd, tail_at, bytes, tail);
            if (ok) hash = Fnv(hash, bytes, static_cast<size_t>(tail));
        }
        id.check = hash;
    }
    close(fd);
    // The caller's identity is left untouched on failure.
    if (ok) *identity = id;
    return ok;
}

std::string DefaultPeakCacheFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/sonabind/peaks";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/sonabind/peaks";
    return std::string();
}

PEAK_CACHE::PEAK_CACHE(std::string folder, uint64_t limit_bytes) : folder_(std::move(folder)), limit_(limit_bytes) {}

std::string PEAK_CACHE::FileFor(const SOURCE_IDENTITY& identity) const
{
    // Two 16-digit numbers and a dash take 33 characters. Size and time stay out of the name, so a
    // source changed in place finds its old file, which Load refuses and Store replaces.
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%016llx", static_cast<unsigned long long>(identity.device),
                  static_cast<unsigned long long>(identity.inode));
    return folder_ + "/" + name + SUFFIX;
}

bool PEAK_CACHE::Load(const SOURCE_IDENTITY& identity, PEAK_CACHE_ENTRY* entry) const
{
    if (folder_.empty() || !entry) return false;
    const std::string path = FileFor(identity);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t h[HEADER_BYTES];
    struct stat st;
    // The order matters: h is compared only after the file is known to hold a whole header and it
    // has been read.
    bool ok = fstat(fd, &st) == 0 && st.st_size >= HEADER_BYTES && ReadAll(fd, 0, h, HEADER_BYTES) &&
              std::memcmp(h, MAGIC, 8) == 0 && Get64(h + 8) == identity.device && Get64(h + 16) == identity.inode &&
              Get64(h + 24) == identity.size && static_cast<int64_t>(Get64(h + 32)) == identity.mtime_ns &&
              Get64(h + 40) == identity.check;
    const int32_t channels = static_cast<int32_t>(Get32(h + 48));
    const int32_t block = static_cast<int32_t>(Get32(h + 52));
    const int64_t frames = static_cast<int64_t>(Get64(h + 56));
    const int32_t step = static_cast<int32_t>(Get32(h + 64));
    const int64_t overview_size = static_cast<int32_t>(Get32(h + 68));
    const int64_t pairs = static_cast<int64_t>(Get64(h + 72));
    ok = ok && channels >= 1 && channels <= 2 && block >= 1 && frames >= 0 && overview_size >= 0 && step >= 0;
    std::shared_ptr<PEAK_SUMMARY> summary;
    if (ok) {
        // The constructor only works out the level layout and allocates no pairs. The stored pair
        // count and the exact file size must both agree with it, so that a cut file is refused
        // before its pairs are used.
        summary = std::make_shared<PEAK_SUMMARY>(channels, frames, block);
        ok = summary->pair_count() == pairs &&
             st.st_size == HEADER_BYTES + Padded(overview_size) + pairs * static_cast<int64_t>(sizeof(PEAK_PAIR));
    }
    if (!ok) {
        close(fd);
        return false;
    }
    auto mapping = std::make_shared<MAPPING>();
    mapping->size = static_cast<size_t>(st.st_size);
    // The mapping outlives the descriptor, and also a later rename over the file or its removal.
    void* base = mmap(nullptr, mapping->size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (base == MAP_FAILED) return false;
    mapping->base = base;
    const uint8_t* bytes = static_cast<const uint8_t*>(base);
    entry->overview_step = step;
    entry->overview.assign(bytes + HEADER_BYTES, bytes + HEADER_BYTES + overview_size);
    // An overview of 13 bytes puts the pairs at 80 + 16 = 96; the padding keeps them aligned in
    // the mapping. The summary holds the mapping as owner, while the overview was copied out.
    summary->AdoptPairs(reinterpret_cast<const PEAK_PAIR*>(bytes + HEADER_BYTES + Padded(overview_size)), mapping);
    entry->peaks = summary;
    // Used now: the last to go when the folder is trimmed.
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    return true;
}

bool PEAK_CACHE::Store(const SOURCE_IDENTITY& identity, const PEAK_SUMMARY& peaks, int32_t overview_step,
                       const std::vector<uint8_t>& overview) const
{
    if (!peaks.pairs() || !MakeFolders(folder_)) return false;
    // Process id and serial together keep writers' temporary names apart, and O_EXCL refuses a
    // name already there.
    static std::atomic<uint64_t> serial{0};
    const std::string path = FileFor(identity);
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld.%llu.tmp", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(serial.fetch_add(1)));
    const std::string temp = path + tail;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    uint8_t h[HEADER_BYTES] = {};
    std::memcpy(h, MAGIC, 8);
    Put64(h + 8, identity.device);
    Put64(h + 16, identity.inode);
    Put64(h + 24, identity.size);
    Put64(h + 32, static_cast<uint64_t>(identity.mtime_ns));
    Put64(h + 40, identity.check);
    Put32(h + 48, static_cast<uint32_t>(peaks.channels()));
    Put32(h + 52, static_cast<uint32_t>(peaks.block_frames()));
    Put64(h + 56, static_cast<uint64_t>(peaks.frames()));
    Put32(h + 64, static_cast<uint32_t>(overview.empty() ? 0 : overview_step));
    Put32(h + 68, static_cast<uint32_t>(overview.size()));
    Put64(h + 72, static_cast<uint64_t>(peaks.pair_count()));
    const uint8_t pad[8] = {};
    const int64_t pad_bytes = Padded(static_cast<int64_t>(overview.size())) - static_cast<int64_t>(overview.size());
    bool ok = WriteAll(fd, h, HEADER_BYTES) &&
              WriteAll(fd, overview.data(), static_cast<int64_t>(overview.size())) && WriteAll(fd, pad, pad_bytes) &&
              WriteAll(fd, reinterpret_cast<const uint8_t*>(peaks.pairs()),
                       peaks.pair_count() * static_cast<int64_t>(sizeof(PEAK_PAIR)));
    // close comes first in the expression so that it runs even after a failed write; it can itself
    // report a write error.
    ok = close(fd) == 0 && ok;
    // Replaced whole, so that a reader never maps a file half written.
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    Trim();
    return true;
}

void PEAK_CACHE::Trim() const
{
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return;
    struct FILE_SEEN {
        std::string path;
        uint64_t bytes;
        int64_t used_ns;
    };
    std::vector<FILE_SEEN> files;
    uint64_t total = 0;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // Temporary files end in ".tmp", so one still being written is neither counted nor
        // removed.
        if (!EndsWith(name, SUFFIX)) continue;
        const std::string path = folder_ + "/" + name;
        struct stat st;
        // Another process may have removed the file since it was listed.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.push_back({path, static_cast<uint64_t>(st.st_size),
                         static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
        total += static_cast<uint64_t>(st.st_size);
    }
    closedir(dir);
    if (total <= limit_) return;
    // Oldest modification time first; Load renews that time on each hit.
    std::sort(files.begin(), files.end(), [](const FILE_SEEN& a, const FILE_SEEN& b) { return a.used_ns < b.used_ns; });
    for (const FILE_SEEN& f : files) {
        if (total <= limit_) break;
        // A file already gone frees its bytes as well; one that cannot be removed still counts, so
        // the next goes instead. With a limit of 100 and files of 60, 30 and 40, oldest first,
        // removing the 60 leaves 70 and ends the loop.
        if (unlink(f.path.c_str()) == 0 || errno == ENOENT) total -= f.bytes;
    }
}
