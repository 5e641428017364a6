/*
 * Finds new locations for sources missing at their recorded paths, matching the file name first
 * and the audio format and length second. FindMovedSources gathers the folder tree once, then
 * walks the slots in order. One FOLDER_CACHE serves both the tree walk and the name lookups, so a
 * folder is listed from disk at most once per call. Folder strings keep their trailing separator,
 * so joining a folder and a name is plain concatenation. The model is only read; the moves go back
 * to the caller.
 */
#include "project/source_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "model/track_data.h"
#include "wave/source_reader.h"

namespace {

constexpr int SEARCH_DEPTH = 2;  // levels of folders below the project's

std::string FolderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The names in each folder, read once per search.
class FOLDER_CACHE {
public:
    // A folder that cannot be opened is kept as an empty list and not tried again. The returned
    // reference stays valid while other folders are added, because inserting into a map does not
    // move its elements.
    const std::vector<std::string>& Names(const std::string& folder)
    {
        auto found = names_.find(folder);
        if (found != names_.end()) return found->second;
        std::vector<std::string>& names = names_[folder];
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(dir);
        }
        // The binary search in FindMovedSources needs this order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::map<std::string, std::vector<std::string>> names_;
};

// The project's folder, then its subfolders, then theirs, each level in name order; hidden
// folders are left out.
std::vector<std::string> SearchFolders(const std::string& top, FOLDER_CACHE* cache)
{
    std::vector<std::string> all;
    if (top.empty() || !IsFolder(top)) return all;
    std::vector<std::string> level{top};
    for (int depth = 0; depth <= SEARCH_DEPTH && !level.empty(); ++depth) {
        all.insert(all.end(), level.begin(), level.end());
        // With a depth of 2 the passes add "/p/", "/p/a/" and "/p/a/b/"; leaving here saves
        // listing the deepest folders for a level that would not be used.
        if (depth == SEARCH_DEPTH) break;
        std::vector<std::string> next;
        for (const std::string& folder : level)
            for (const std::string& name : cache->Names(folder))
                if (name[0] != '.' && IsFolder(folder + name)) next.push_back(folder + name + "/");
        level.swap(next);
    }
    return all;
}

}  // namespace

// A path that ends in a separator gives an empty name, which FindMovedSources skips.
std::string SourceFileName(const std::string& path) { return path.substr(FolderOf(path).size()); }

bool SameSourceAs(const WAVE_ENTRY& entry, const std::string& path)
{
    const SOURCE_INFO info = JudgeSourceFile(path.c_str());
    if (info.verdict != WAVE_READABLE) return false;
    const PCM_FORMAT& a = entry.format;
    const PCM_FORMAT& b = info.format;
    return a.format_tag == b.format_tag && a.channels == b.channels && a.sample_rate == b.sample_rate &&
           a.bits_per_sample == b.bits_per_sample && info.frame_count == entry.frame_count;
}

std::vector<SOURCE_MOVE> FindMovedSources(const TRACK_DATA_CLASS& model, const std::string& project_path)
{
    std::vector<SOURCE_MOVE> moves;
    FOLDER_CACHE cache;
    const std::vector<std::string> tree = SearchFolders(FolderOf(project_path), &cache);
    std::string last_found_folder;
    for (int32_t slot = 0; slot < model.source_count(); ++slot) {
        const WAVE_ENTRY& entry = model.sources[static_cast<size_t>(slot)];
        if (entry.path.empty()) continue;
        // Any other verdict counts as present: a file that exists but cannot be read is left
        // alone, and its folder still becomes the hint for later rows.
        if (JudgeSourceFile(entry.path.c_str()).verdict != WAVE_NOT_FOUND) {
            last_found_folder = FolderOf(entry.path);
            continue;
        }
        const std::string name = SourceFileName(entry.path);
        if (name.empty()) continue;
        // Copied for each slot because the hint folder added at the end changes from row to row.
        std::vector<std::string> folders = tree;
        if (!last_found_folder.empty()) folders.push_back(last_found_folder);
        for (const std::string& folder : folders) {
            const std::vector<std::string>& names = cache.Names(folder);
            // The cached names rule a folder out without opening a file; the match is exact,
            // letter case included.
            if (!std::binary_search(names.begin(), names.end(), name)) continue;
            const std::string candidate = folder + name;
            if (candidate == entry.path || !SameSourceAs(entry, candidate)) continue;
            moves.push_back(SOURCE_MOVE{slot, entry.path, candidate});
            last_found_folder = folder;
            break;
        }
    }
    return moves;
}
