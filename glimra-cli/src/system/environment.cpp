/*
 * Answers variable lookups from a map kept inside the returned function, and judges by spelling
 * alone, without touching the disk, whether a value is an absolute path.
 */
#include "system/environment.h"

#include <utility>

namespace glimra {

Environment fixed_environment(std::map<std::string, std::string, std::less<>> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

bool is_absolute_path(std::string_view path, Platform platform) {
  if (platform != Platform::Windows) return path.starts_with('/');
  const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  const bool is_drive = path.size() >= 2 && path[1] == ':' &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // The character after the colon settles a drive path here: "C:Users" has 'U' at index 2, so it
  // is relative and never reaches the share test below, while "C:" ends before index 2 and passes.
  if (is_drive) return path.size() == 2 || is_separator(path[2]);
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

std::optional<std::string> absolute_path_variable(const Environment& environment,
                                                  std::string_view name, Platform platform) {
  auto value = environment(name);
  if (!value || !is_absolute_path(*value, platform)) return std::nullopt;
  return value;
}

}  // namespace glimra
