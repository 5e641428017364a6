/*
 * Turns a list of project paths into one line of the settings file and back, and mirrors the list
 * in the menu that holds the exit item. The list functions take and return vectors and keep no
 * state, so a caller reads the list, changes it, writes it and then shows it. The menu is found by
 * the exit item's command id, so the order of the titles does not matter.
 */
#include "app/app_recent.h"

#include "app/program_state.h"
#include "app/settings_file.h"
#include "model/same_file.h"
#include "resources/resource_ids.h"

namespace {

constexpr char RECENT_KEY[] = "recent";
constexpr char RECENT_SEPARATOR = '|';

// The submenu holding the exit item, and the exit item's position in it.
HMENU ExitMenu(HMENU frame_menu, int* position)
{
    // A count of -1, given for a bad handle, simply skips the loop.
    const int titles = GetMenuItemCount(frame_menu);
    for (int t = 0; t < titles; ++t) {
        HMENU sub = GetSubMenu(frame_menu, t);
        const int items = sub ? GetMenuItemCount(sub) : 0;
        for (int i = 0; i < items; ++i) {
            if (GetMenuItemID(sub, i) == static_cast<UINT>(ID_FILE_EXIT)) {
                *position = i;
                return sub;
            }
        }
    }
    return nullptr;
}

bool IsSeparatorAt(HMENU menu, int position)
{
    return position >= 0 && (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

}  // namespace

std::string EncodeRecentProjects(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        if (!text.empty()) text += RECENT_SEPARATOR;
        // The "%" is escaped as well as the separator, so a path that itself holds "%7C" is
        // written "%257C" and comes back unchanged. "a|b" becomes "a%7Cb".
        for (char c : path) {
            if (c == '%')
                text += "%25";
            else if (c == RECENT_SEPARATOR)
                text += "%7C";
            else
                text += c;
        }
    }
    return text;
}

std::vector<std::string> DecodeRecentProjects(const std::string& text)
{
    std::vector<std::string> paths;
    std::string path;
    // One pass beyond the last character stores the final path, which has no separator after it.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == RECENT_SEPARATOR) {
            if (!path.empty()) paths.push_back(path);
            path.clear();
        } else if (text.compare(i, 3, "%25") == 0) {
            path += '%';
            // Together with the loop's own step this passes the three characters of the escape.
            i += 2;
        } else if (text.compare(i, 3, "%7C") == 0 || text.compare(i, 3, "%7c") == 0) {
            path += RECENT_SEPARATOR;
            i += 2;
        } else {
            path += text[i];
        }
    }
    return paths;
}

std::vector<std::string> WithoutRecentProject(std::vector<std::string> paths, const std::string& path)
{
    std::vector<std::string> kept;
    for (std::string& p : paths)
        if (p != path && !IsSameFile(p, path)) kept.push_back(std::move(p));
    return kept;
}

std::vector<std::string> WithRecentProject(std::vector<std::string> paths, const std::string& path)
{
    std::vector<std::string> list = WithoutRecentProject(std::move(paths), path);
    list.insert(list.begin(), path);
    // The newest is in front, so the cut takes the oldest entries.
    if (list.size() > RECENT_PROJECTS_MAX) list.resize(RECENT_PROJECTS_MAX);
    return list;
}

std::vector<std::string> ReadRecentProjects(const std::string& settings_path)
{
    std::vector<std::string> paths = DecodeRecentProjects(ReadSettingText(settings_path, SETTINGS_WINDOW, RECENT_KEY, ""));
    // The line may hold more entries than there are menu commands.
    if (paths.size() > RECENT_PROJECTS_MAX) paths.resize(RECENT_PROJECTS_MAX);
    return paths;
}

bool WriteRecentProjects(const std::string& settings_path, const std::vector<std::string>& paths)
{
    return WriteSettingText(settings_path, SETTINGS_WINDOW, RECENT_KEY, EncodeRecentProjects(paths));
}

std::string RecentItemText(size_t index, const std::string& path)
{
    // Index 0 with "/a&b" gives "&1 /a&&b".
    std::string text = "&" + std::to_string(index + 1) + " ";
    for (char c : path) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

void ShowRecentProjects(HMENU frame_menu, const std::vector<std::string>& paths)
{
    if (!frame_menu) return;
    int exit_at = -1;
    HMENU menu = ExitMenu(frame_menu, &exit_at);
    if (!menu) return;
    bool had_items = false;
    // DeleteMenu fails for an id that is not in the menu, so had_items tells whether a list was
    // shown before.
    for (int id = ID_FILE_RECENT_FIRST; id <= ID_FILE_RECENT_LAST; ++id)
        if (DeleteMenu(menu, static_cast<UINT>(id), MF_BYCOMMAND)) had_items = true;
    // The deletions moved the exit item up, so its position is looked up again: with three old
    // items before it, 8 becomes 5.
    ExitMenu(frame_menu, &exit_at);
    // The separator that closed the old items: two in a row before the exit item.
    if (had_items && IsSeparatorAt(menu, exit_at - 1) && IsSeparatorAt(menu, exit_at - 2))
        DeleteMenu(menu, static_cast<UINT>(exit_at - 1), MF_BYPOSITION);
    if (paths.empty()) return;
    const size_t count = paths.size() < RECENT_PROJECTS_MAX ? paths.size() : RECENT_PROJECTS_MAX;
    // Each item goes directly before the exit item and so after the one inserted last, which keeps
    // the list's order.
    for (size_t i = 0; i < count; ++i)
        InsertMenuA(menu, static_cast<UINT>(ID_FILE_EXIT), MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(ID_FILE_RECENT_FIRST + static_cast<int>(i)), RecentItemText(i, paths[i]).c_str());
    InsertMenuA(menu, static_cast<UINT>(ID_FILE_EXIT), MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}
