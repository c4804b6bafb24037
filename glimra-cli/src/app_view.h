#pragma once

// The commands that hold the terminal or the output for long: the full-screen view and the
// live status. What differs between systems lies below them: the terminal screen and Wakeup.

#include <expected>
#include <filesystem>
#include <string>

#include "commands/arguments.h"
#include "system/environment.h"

namespace glimra {

// A check-in first, then the view until the user quits.
std::expected<void, std::string> run_interactive(const std::filesystem::path& path,
                                                 const Environment& environment);

std::expected<void, std::string> run_watch(const std::filesystem::path& path,
                                           const command::WatchStatus& watch,
                                           const Environment& environment);

}  // namespace glimra
