#pragma once

// The commands that hold the terminal or the output for long: the full-screen view and the
// live status; the live status has one implementation per operating system.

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
