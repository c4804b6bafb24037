/*
 * Turns a command line into the run of one command and hands any failure back as text. Arguments
 * are parsed first, then the settings path is resolved with the override they may carry, and
 * std::visit picks the CommandRunner overload for the parsed command. The first step that fails
 * ends the run with its own message. run_glimra wraps all of this and turns exceptions into the
 * same kind of error.
 */
#include "app.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "app_view.h"
#include "commands/arguments.h"
#include "commands/calendars_command.h"
#include "commands/config_commands.h"
#include "commands/doctor.h"
#include "commands/join_command.h"
#include "commands/status_report.h"
#include "glimra/utf8_path.h"
#include "system/settings_path.h"
#include "system/standard_output.h"

namespace glimra {
namespace {

using Result = std::expected<void, std::string>;

// The outcome of the write is dropped, so help and version count as success even if standard
// output takes nothing.
Result write_text(std::string_view text) {
  (void)write_standard_stream(stdout, text);
  return {};
}

// Dispatch, one overload per command.
struct CommandRunner {
  std::filesystem::path path;
  // Borrowed, not copied: the runner must not outlive the caller's environment. It is a temporary
  // that lasts only for the visit.
  const Environment& environment;

  Result operator()(const command::Interactive&) const {
    return run_interactive(path, environment);
  }
  Result operator()(const command::Status& status) const {
    return print_status(path, status, environment);
  }
  Result operator()(const command::WatchStatus& watch) const {
    return run_watch(path, watch, environment);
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
  Result operator()(const command::Join&) const { return join_meeting(path, environment); }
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
  // std::visit needs an overload for every alternative of the command variant, all returning
  // Result, so a new command without one does not compile.
  return std::visit(CommandRunner{utf8_path(*path), environment}, parsed->command);
}

}  // namespace

Result run_glimra(std::span<const std::string> arguments, const Environment& environment) {
  // Failures are messages, but a library call may still throw. An exception that escaped would
  // abort with a core dump and no word for the user; a status bar would show nothing at all.
  try {
    return run_command_line(arguments, environment);
  } catch (const std::exception& error) {
    // The text of what() is copied into the message here, because the exception object may be gone
    // once the handler ends.
    return std::unexpected(fmt::format("unexpected failure: {}", error.what()));
  } catch (...) {
    // A thrown value outside std::exception has no text to pass on.
    return std::unexpected(std::string{"unexpected failure"});
  }
}

}  // namespace glimra
