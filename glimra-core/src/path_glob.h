#pragma once

// The paths a glob pattern matches, sorted; none when nothing matches. The one piece of reading
// calendars.json that the operating system does.

#include <filesystem>
#include <vector>

namespace glimra {

std::vector<std::filesystem::path> expand_path_glob(const std::filesystem::path& pattern);

}  // namespace glimra
