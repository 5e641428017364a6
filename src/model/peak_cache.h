#pragma once
// Peak summaries kept on disk between runs, one file per source under
// $XDG_CACHE_HOME/sonabind/peaks/ (~/.cache/sonabind/peaks/ when unset), so that reopening a
// project shows every waveform without reading its sources again. A file is named after the
// source's device and inode and holds, beside the summary and the overview it was read with,
// the source's size, modification time and a check of its first and last bytes; a file that no
// longer matches its source is stale and is built again. The folder is kept under a size bound,
// the files used least lately going first. A folder that cannot be written only costs the time
// of building summaries again: nothing fails because of it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/peak_summary.h"

// Who a file is: where it lies and what it was when looked at.
struct SOURCE_IDENTITY {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtime_ns = 0;
    uint64_t check = 0;  // a hash of the file's first and last 4 KB
};

// False when the file cannot be looked at or read.
bool ReadSourceIdentity(const char* path, SOURCE_IDENTITY* identity);

// $XDG_CACHE_HOME/sonabind/peaks, or $HOME/.cache/sonabind/peaks when XDG_CACHE_HOME is unset or
// not absolute; "" without either.
std::string DefaultPeakCacheFolder();

constexpr uint64_t PEAK_CACHE_DEFAULT_LIMIT = uint64_t(1) << 30;

// What a cache file holds for a source.
struct PEAK_CACHE_ENTRY {
    std::shared_ptr<const PEAK_SUMMARY> peaks;
    int32_t overview_step = 0;       // the overview stored with it (step 0: none)
    std::vector<uint8_t> overview;
};

// Safe to use from several threads and processes at once: files are replaced whole by renaming.
class PEAK_CACHE {
public:
    explicit PEAK_CACHE(std::string folder, uint64_t limit_bytes = PEAK_CACHE_DEFAULT_LIMIT);

    const std::string& folder() const { return folder_; }
    uint64_t limit_bytes() const { return limit_; }

    // The entry stored for the source with this identity: true, *entry filled (the summary's pairs
    // mapped from the file), when a file for it exists and matches it in every field; the file is
    // then marked as used. False for a missing, damaged or stale file.
    bool Load(const SOURCE_IDENTITY& identity, PEAK_CACHE_ENTRY* entry) const;
    // Writes the entry for the source (replacing a stale one), then trims the folder to its
    // bound. False when the folder or file cannot be written (nothing else happens then).
    bool Store(const SOURCE_IDENTITY& identity, const PEAK_SUMMARY& peaks, int32_t overview_step,
               const std::vector<uint8_t>& overview) const;
    // Removes the files used least lately until the folder's cache files hold no more than the
    // bound.
    void Trim() const;

    // The path of the file for a source of this identity.
    std::string FileFor(const SOURCE_IDENTITY& identity) const;

private:
    std::string folder_;
    uint64_t limit_;
};
