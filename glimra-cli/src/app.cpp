#include "app.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "commands/arguments.h"
#include "commands/calendars_command.h"
#include "commands/config_commands.h"
#include "commands/doctor.h"
#include "commands/status_report.h"
#include "commands/status_watch.h"
#include "glimra/check_in.h"
#include "glimra/internal_failure.h"
#include "system/settings_path.h"
#include "term/terminal_screen.h"
#include "tui/interactive_view.h"

namespace glimra {
namespace {

using Result = std::expected<void, std::string>;

Result write_text(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return {};
}

// Dispatch, one overload per command.
struct CommandRunner {
  std::filesystem::path path;
  const Environment& environment;

  // A check-in first, then the view; the terminal is given back before any error is reported,
  // and a failure to give it back outranks the view's own result.
  Result operator()(const command::Interactive&) const {
    auto settings = record_check_in(path, current_check_in_moment(environment("TERM_PROGRAM")));
    if (!settings) return std::unexpected(settings.error());
    // An internal failure while the screen is set up must give the terminal back first.
    set_internal_failure_hook(&term::restore_terminal_in_emergency);
    auto screen = term::TerminalScreen::open(term::color_depth_from_environment(environment));
    if (!screen) return std::unexpected(screen.error());
    Result result = tui::run_interactive_view(**screen, path, *std::move(settings), environment);
    if (auto restored = (*screen)->restore(); !restored) return restored;
    return result;
  }
  Result operator()(const command::Status& status) const {
    return print_status(path, status, environment);
  }
  Result operator()(const command::WatchStatus& watch) const {
    return watch_status(path, watch, environment);
  }
  Result operator()(const command::ConfigPath&) const { return config_path(path); }
  Result operator()(const command::ConfigShow&) const { return config_show(path); }
  Result operator()(const command::ConfigEdit&) const { return config_edit(path, environment); }
  Result operator()(const command::ConfigSet& set) const {
    return config_set(path, set.key, set.value);
  }
  Result operator()(const command::Calendars& listing) const {
    return calendars(path, listing, environment);
  }
  Result operator()(const command::CalendarsAdd& add) const { return calendars_add(path, add); }
  Result operator()(const command::CalendarsRemove& remove) const {
    return calendars_remove(path, remove);
  }
  Result operator()(const command::Doctor&) const { return doctor(path, environment); }
  Result operator()(const command::Help&) const { return write_text(kUsageText); }
  Result operator()(const command::Version&) const { return write_text(kVersionLine); }
};

Result run_command_line(std::span<const std::string> arguments, const Environment& environment) {
  const auto parsed = parse_arguments(arguments);
  if (!parsed) return std::unexpected(parsed.error());
  // Every command, --help and --version included, needs a settings location first.
  const auto path = resolve_settings_path(parsed->config_override, environment);
  if (!path) return std::unexpected(path.error());
  return std::visit(CommandRunner{*path, environment}, parsed->command);
}

}  // namespace

Result run_glimra(std::span<const std::string> arguments, const Environment& environment) {
  // Failures are messages, but a library call may still throw. An exception that escaped would
  // abort with a core dump and no word for the user; a status bar would show nothing at all.
  try {
    return run_command_line(arguments, environment);
  } catch (const std::exception& error) {
    return std::unexpected(fmt::format("unexpected failure: {}", error.what()));
  } catch (...) {
    return std::unexpected(std::string{"unexpected failure"});
  }
}

}  // namespace glimra
