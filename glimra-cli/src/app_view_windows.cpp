#include "app_view.h"

namespace glimra {

// The Windows console view and the live status need the console layer and the waits of their
// own; until they come, these commands say so instead of doing something half.
std::expected<void, std::string> run_interactive(const std::filesystem::path&,
                                                 const Environment&) {
  return std::unexpected(std::string{
      "the interactive view is not available on Windows yet; use status, config or doctor"});
}

std::expected<void, std::string> run_watch(const std::filesystem::path&,
                                           const command::WatchStatus&, const Environment&) {
  return std::unexpected(
      std::string{"the live status (--watch, --i3bar) is not available on Windows yet"});
}

}  // namespace glimra
