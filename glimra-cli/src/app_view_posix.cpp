/*
 * Hands path, watch options and environment to watch_status and returns its result, error
 * included, to the caller unchanged.
 */
#include "app_view.h"

#include "commands/status_watch.h"

namespace glimra {

std::expected<void, std::string> run_watch(const std::filesystem::path& path,
                                           const command::WatchStatus& watch,
                                           const Environment& environment) {
  return watch_status(path, watch, environment);
}

}  // namespace glimra
