#pragma once

// The commands that hold the terminal or the output for long: the full-screen view and the
// live status. What differs between systems lies below them: the terminal screen and Wakeup.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/arguments.h"
#include "system/environment.h"

namespace glimra {

// Names the file that receives a copy of every byte the view writes to the terminal.
inline constexpr std::string_view kScreenRecordingVariable = "GLIMRA_SCREEN_RECORDING";

// A check-in first, then the view until the user quits.
std::expected<void, std::string> run_interactive(const std::filesystem::path& path,
                                                 const Environment& environment);

std::expected<void, std::string> run_watch(const std::filesystem::path& path,
                                           const command::WatchStatus& watch,
                                           const Environment& environment);

}  // namespace glimra
