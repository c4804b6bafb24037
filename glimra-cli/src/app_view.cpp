#include "app_view.h"

#include "commands/status_watch.h"
#include "glimra/check_in.h"
#include "glimra/internal_failure.h"
#include "term/terminal_screen.h"
#include "tui/interactive_view.h"

namespace glimra {

// The terminal is given back before any error is reported, and a failure to give it back
// outranks the view's own result.
std::expected<void, std::string> run_interactive(const std::filesystem::path& path,
                                                 const Environment& environment) {
  auto settings = record_check_in(path, current_check_in_moment(environment("TERM_PROGRAM")));
  if (!settings) return std::unexpected(settings.error());
  // An internal failure while the screen is set up must give the terminal back first.
  set_internal_failure_hook(&term::restore_terminal_in_emergency);
  auto screen = term::TerminalScreen::open(term::color_depth_from_environment(environment));
  if (!screen) return std::unexpected(screen.error());
  auto result = tui::run_interactive_view(**screen, path, *std::move(settings), environment);
  if (auto restored = (*screen)->restore(); !restored) return restored;
  return result;
}

std::expected<void, std::string> run_watch(const std::filesystem::path& path,
                                           const command::WatchStatus& watch,
                                           const Environment& environment) {
  return watch_status(path, watch, environment);
}

}  // namespace glimra
