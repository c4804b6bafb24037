#pragma once

// One run of glimra: parse the arguments, find the settings file, run exactly one command.

#include <expected>
#include <span>
#include <string>

#include "system/environment.h"

namespace glimra {

// `arguments` excludes the program name. The failure is the message for "Error: "; an
// exception that escapes a command becomes such a message too.
std::expected<void, std::string> run_glimra(std::span<const std::string> arguments,
                                            const Environment& environment);

}  // namespace glimra
