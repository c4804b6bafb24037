#include "app_view.h"

namespace glimra {

// The live status needs waits of its own; until they come, it says so instead of doing
// something half.
std::expected<void, std::string> run_watch(const std::filesystem::path&,
                                           const command::WatchStatus&, const Environment&) {
  return std::unexpected(
      std::string{"the live status (--watch, --i3bar) is not available on Windows yet"});
}

}  // namespace glimra
