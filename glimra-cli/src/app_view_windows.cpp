#include "app_view.h"

#include "commands/status_watch.h"

namespace glimra {

// The Windows console view needs the console layer of its own; until it comes, the view says so
// instead of doing something half.
std::expected<void, std::string> run_interactive(const std::filesystem::path&,
                                                 const Environment&) {
  return std::unexpected(std::string{
      "the interactive view is not available on Windows yet; use status, config or doctor"});
}

std::expected<void, std::string> run_watch(const std::filesystem::path& path,
                                           const command::WatchStatus& watch,
                                           const Environment& environment) {
  return watch_status(path, watch, environment);
}

}  // namespace glimra
