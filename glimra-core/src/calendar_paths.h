#pragma once

// The pieces of reading calendars.json that the operating system does: the paths a glob
// matches, and a vdir folder's displayname file. The Windows program reads no calendars itself
// (it shows the calendar tool's events), so there a pattern matches nothing and no folder has a
// name of its own.

#include <filesystem>
#include <string>
#include <vector>

namespace glimra {

// The paths `pattern` matches, sorted; none when nothing matches.
std::vector<std::filesystem::path> expand_path_glob(const std::filesystem::path& pattern);

// At most the first 4 KiB of the folder's `displayname` file; empty when there is none.
std::string read_display_name_file(const std::filesystem::path& folder);

}  // namespace glimra
