#pragma once

// The command line: a handful of fixed forms matched word for word, plus `--config PATH`
// anywhere. There are no abbreviations, no --key=value and no combined short flags, so that a
// typo is refused instead of guessed at.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "commands/status_template.h"
#include "glimra/moment_text.h"

namespace glimra {

inline constexpr std::string_view kVersionLine = "glimra 0.4.0\n";

inline constexpr std::string_view kUsageText =
    "Glimra \u2014 see your time at a glance\n"
    "\n"
    "Usage:\n"
    "  glimra [--config PATH]\n"
    "  glimra status [--json|--waybar]\n"
    "  glimra status --waybar --watch\n"
    "  glimra status --format TEMPLATE [--watch]\n"
    "  glimra status --i3bar\n"
    "  glimra status [--json|--waybar|--format TEMPLATE] --at TIME\n"
    "  glimra config <path|show|edit>\n"
    "  glimra config set <KEY> <VALUE>\n"
    "  glimra calendars [--json] [--at TIME]\n"
    "  glimra calendars add <PATH|URL> [--name NAME]\n"
    "  glimra calendars remove <PATH|URL|NAME>\n"
    "  glimra join\n"
    "  glimra doctor\n"
    "\n"
    "The interactive view updates automatically. Use \u2191/\u2193 to select, Page Up/Page Down "
    "to scroll, Enter to fold, s to select the status source, h for history, o to open a YAT "
    "event, and e for settings.\n";

// What a one-time report is written as; a template comes with the command.
enum class StatusFormat { Text, Json, Waybar, Template };
// What a watch writes: the Waybar line, the template's line, or the i3bar protocol (which only
// ever watches).
enum class WatchFormat { Waybar, Template, I3bar };

namespace command {

struct Interactive {
  bool operator==(const Interactive&) const = default;
};
struct Status {
  StatusFormat format = StatusFormat::Text;
  StatusTemplate line_template = {};  // with the Template format
  std::optional<MomentText> at = {};  // `--at TIME`: the report for that moment, not the clock's
  bool operator==(const Status&) const = default;
};
// A status line, and a new one each time it would read differently, until the reader goes.
struct WatchStatus {
  WatchFormat format = WatchFormat::Waybar;
  StatusTemplate line_template = {};  // with the Template format
  bool operator==(const WatchStatus&) const = default;
};
struct ConfigPath {
  bool operator==(const ConfigPath&) const = default;
};
struct ConfigShow {
  bool operator==(const ConfigShow&) const = default;
};
struct ConfigEdit {
  bool operator==(const ConfigEdit&) const = default;
};
// Key and value exactly as given; `config set` judges them.
struct ConfigSet {
  std::string key;
  std::string value;
  bool operator==(const ConfigSet&) const = default;
};
// The calendars of calendars.json, their state and the day's events.
struct Calendars {
  bool json = false;
  std::optional<MomentText> at = {};  // `--at TIME`: the day of that moment, not today
  bool operator==(const Calendars&) const = default;
};
struct CalendarsAdd {
  std::string target;  // a path or an address, as given
  std::optional<std::string> name = {};
  bool operator==(const CalendarsAdd&) const = default;
};
struct CalendarsRemove {
  std::string target;  // a path, an address or a name
  bool operator==(const CalendarsRemove&) const = default;
};
// Opens the meeting of the event in progress, or of the one about to start.
struct Join {
  bool operator==(const Join&) const = default;
};
struct Doctor {
  bool operator==(const Doctor&) const = default;
};
struct Help {
  bool operator==(const Help&) const = default;
};
struct Version {
  bool operator==(const Version&) const = default;
};

}  // namespace command

using Command = std::variant<command::Interactive, command::Status, command::WatchStatus,
                             command::ConfigPath, command::ConfigShow, command::ConfigEdit,
                             command::ConfigSet, command::Calendars, command::CalendarsAdd,
                             command::CalendarsRemove, command::Join, command::Doctor,
                             command::Help, command::Version>;

struct ParsedArguments {
  Command command;
  std::optional<std::string> config_override;  // from the last `--config PATH`
  bool operator==(const ParsedArguments&) const = default;
};

// `arguments` excludes the program name. Fails with "--config requires a path", "--format requires
// a template", a template's own two-line message, the refusals of `--at` ("--at requires a time",
// "invalid time for --at: …", "--at cannot be used with --watch") or the two-line
// "unknown arguments: …" message.
std::expected<ParsedArguments, std::string> parse_arguments(std::span<const std::string> arguments);

}  // namespace glimra
