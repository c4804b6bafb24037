/*
 * Expands the pattern with glob, unsorted, copies the names out before globfree releases them, and
 * sorts them by bytes; a failed glob gives an empty list.
 */
#include "path_glob.h"

#include <glob.h>

#include <algorithm>
#include <string>

namespace glimra {

std::vector<std::filesystem::path> expand_path_glob(const std::filesystem::path& pattern) {
  std::vector<std::string> names;
  glob_t matches{};
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &matches) == 0) {
    names.assign(matches.gl_pathv, matches.gl_pathv + matches.gl_pathc);
  }
  ::globfree(&matches);
  std::sort(names.begin(), names.end());
  return {names.begin(), names.end()};
}

}  // namespace glimra
