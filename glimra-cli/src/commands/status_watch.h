#pragma once

// `glimra status --waybar --watch`, `status --format TEMPLATE --watch` and `status --i3bar`: one
// long-running process for a status bar. It writes its line at once and again each time the line
// would read differently, sleeping in between until the line can next change or a check is due.

#include <expected>
#include <filesystem>
#include <string>

#include "commands/arguments.h"
#include "system/environment.h"

namespace glimra {

// Runs until SIGTERM, SIGINT or SIGHUP, or until the reader of standard output goes away; both
// are success. Settings that do not load give the error line, not a failure; only a watch that
// cannot be set up, or whose output fails otherwise (a full disk), fails.
std::expected<void, std::string> watch_status(const std::filesystem::path& path,
                                              const command::WatchStatus& request,
                                              const Environment& environment);

}  // namespace glimra
