#pragma once
// The recently used projects: the last eight opened or saved, newest first, kept in the settings
// file (section "Window", key "recent") and shown as numbered items of the file menu before its
// exit item. The settings file is read again each time, so copies of the program running side by
// side keep one list.
#include <string>
#include <vector>

#include "platform/windows.h"

#include "resources/resource_ids.h"

constexpr size_t RECENT_PROJECTS_MAX = 8;
static_assert(ID_FILE_RECENT_LAST - ID_FILE_RECENT_FIRST + 1 == static_cast<int>(RECENT_PROJECTS_MAX),
              "one command per item");

// The list's one line: the paths joined by "|", with "%" and "|" inside a path written as "%25"
// and "%7C".
std::string EncodeRecentProjects(const std::vector<std::string>& paths);
// Empty pieces are left out; a "%" that does not start one of the two escapes stays as it is.
std::vector<std::string> DecodeRecentProjects(const std::string& text);

// The list with path first and every other entry for the same file taken out, cut to eight.
std::vector<std::string> WithRecentProject(std::vector<std::string> paths, const std::string& path);
// The list without the entries for the same file as path.
std::vector<std::string> WithoutRecentProject(std::vector<std::string> paths, const std::string& path);

std::vector<std::string> ReadRecentProjects(const std::string& settings_path);
bool WriteRecentProjects(const std::string& settings_path, const std::vector<std::string>& paths);

// "&1 PATH": the item's number as its mnemonic, any "&" of the path doubled so it shows as it is.
std::string RecentItemText(size_t index, const std::string& path);

// Puts the list's items before the exit item of the frame menu, followed by a separator, in place
// of those shown before; without entries the menu is as it was built.
void ShowRecentProjects(HMENU frame_menu, const std::vector<std::string>& paths);
