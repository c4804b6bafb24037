#include "app_view.h"

#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "commands/status_watch.h"
#include "glimra/check_in.h"
#include "glimra/internal_failure.h"
#include "glimra/utf8_path.h"
#include "term/terminal_screen.h"
#include "tui/interactive_view.h"

namespace glimra {
namespace {

// Names the file that receives a copy of every byte the view writes to the terminal.
constexpr std::string_view kScreenRecordingVariable = "GLIMRA_SCREEN_RECORDING";

}  // namespace

// The terminal is given back before any error is reported, and a failure to give it back
// outranks the view's own result.
std::expected<void, std::string> run_interactive(const std::filesystem::path& path,
                                                 const Environment& environment) {
  // A copy of everything the view writes to the terminal, to be played back in a terminal of the
  // same size: a picture of a screen, or of one that draws wrong, from a user's terminal or a
  // Windows console. Opened first, so that a wrong path leaves no check-in behind.
  std::ofstream recording;
  if (const auto recording_path = environment(kScreenRecordingVariable);
      recording_path && !recording_path->empty()) {
    errno = 0;
    recording.open(utf8_path(*recording_path), std::ios::binary | std::ios::trunc);
    if (!recording) {
      // The streams say nothing of why; the system call beneath them left it in errno.
      const int reason = errno;
      return std::unexpected("could not write the screen recording to " + *recording_path +
                             (reason != 0 ? ": " + std::generic_category().message(reason) : ""));
    }
  }
  auto settings = record_check_in(path, current_check_in_moment(environment("TERM_PROGRAM")));
  if (!settings) return std::unexpected(settings.error());
  // An internal failure while the screen is set up must give the terminal back first.
  set_internal_failure_hook(&term::restore_terminal_in_emergency);
  auto screen = term::TerminalScreen::open(
      term::color_depth_from_environment(environment, term::TerminalScreen::least_color_depth()),
      recording.is_open() ? &recording : nullptr);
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
