#pragma once

// Environment variables as a lookup, so that every rule that reads them is a function of its
// inputs and can be tested with a fixed set. An unset variable (no value) and an empty one ("")
// are different answers.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace glimra {

using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own variables, read when asked.
Environment process_environment();

// Exactly these variables; every other name is unset.
Environment fixed_environment(std::map<std::string, std::string, std::less<>> variables);

}  // namespace glimra
