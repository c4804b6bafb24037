/*
 * Both functions ignore their argument and return empty, without touching the disk.
 */
#include "calendar_paths.h"

namespace glimra {

std::vector<std::filesystem::path> expand_path_glob(const std::filesystem::path&) { return {}; }

std::string read_display_name_file(const std::filesystem::path&) { return {}; }

}  // namespace glimra
