#pragma once

// Environment variables as a lookup, so that every rule that reads them is a function of its
// inputs and can be tested with a fixed set. An unset variable (no value) and an empty one ("")
// are different answers.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "system/platform.h"

namespace glimra {

using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own variables, read when asked.
Environment process_environment();

// Exactly these variables; every other name is unset.
Environment fixed_environment(std::map<std::string, std::string, std::less<>> variables);

// A path that names the same place from any current folder: "/..." on Unix; on Windows a drive
// ("C:\...", "C:/...", or "C:" alone, which glimra only ever extends with a separator) or a share
// ("\\server\..."). "\Users" and "C:Users" depend on the current drive or folder: relative.
bool is_absolute_path(std::string_view path, Platform platform);

// The variable's value when it is an absolute path. An empty or relative value counts as unset:
// a folder glimra reads settings from or runs a program out of must not change with the folder
// it was started in.
std::optional<std::string> absolute_path_variable(const Environment& environment,
                                                  std::string_view name, Platform platform);

}  // namespace glimra
