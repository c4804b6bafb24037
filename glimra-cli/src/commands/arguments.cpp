#include "commands/arguments.h"

#include <algorithm>
#include <fmt/format.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace glimra {
namespace {

using Words = std::vector<std::string>;

// `status` with --format TEMPLATE or --i3bar, and --watch, in any order and each once. Nothing
// when the words are not such a form; a failure when the template's word is missing or the
// template does not read.
std::expected<std::optional<Command>, std::string> match_status_stream(const Words& words) {
  std::optional<std::string_view> template_text;
  bool i3bar = false;
  bool watch = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--format" && !template_text) {
      if (i + 1 == words.size()) return std::unexpected("--format requires a template");
      template_text = words[++i];
    } else if (word == "--i3bar" && !i3bar) {
      i3bar = true;
    } else if (word == "--watch" && !watch) {
      watch = true;
    } else {
      return std::nullopt;
    }
  }
  // --i3bar always watches, so a --watch beside it is allowed and changes nothing.
  if (i3bar && !template_text) return Command{command::WatchStatus{WatchFormat::I3bar}};
  if (!template_text || i3bar) return std::nullopt;
  auto line_template = parse_status_template(*template_text);
  if (!line_template) return std::unexpected(std::move(line_template.error()));
  if (watch) return Command{command::WatchStatus{WatchFormat::Template, *std::move(line_template)}};
  return Command{command::Status{StatusFormat::Template, *std::move(line_template)}};
}

std::string invalid_at_message(std::string_view time) {
  return fmt::format("invalid time for --at: {} (use 2026-03-29T14:30, 14:30 or an RFC 3339 time)",
                     time);
}

// `calendars` with --json and --at TIME in any order, each once; `calendars add` and `remove`.
std::expected<std::optional<Command>, std::string> match_calendars(const Words& words) {
  if (words.size() == 3 && words[1] == "add") return Command{command::CalendarsAdd{words[2]}};
  if (words.size() == 5 && words[1] == "add" && words[3] == "--name") {
    return Command{command::CalendarsAdd{words[2], words[4]}};
  }
  if (words.size() == 3 && words[1] == "remove") return Command{command::CalendarsRemove{words[2]}};
  command::Calendars listing;
  bool json_given = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--json" && !json_given) {
      listing.json = json_given = true;
    } else if (words[i] == "--at" && !listing.at) {
      if (i + 1 == words.size()) return std::unexpected("--at requires a time");
      auto moment = parse_moment_text(words[++i]);
      if (!moment) return std::unexpected(invalid_at_message(words[i]));
      listing.at = *std::move(moment);
    } else {
      return std::nullopt;
    }
  }
  return Command{std::move(listing)};
}

std::expected<std::optional<Command>, std::string> match_command(const Words& words) {
  const auto is = [&](std::initializer_list<std::string_view> form) {
    return std::equal(words.begin(), words.end(), form.begin(), form.end());
  };
  if (words.empty()) return command::Interactive{};
  if (is({"--help"}) || is({"-h"})) return command::Help{};
  if (is({"--version"}) || is({"-V"})) return command::Version{};
  if (is({"status"})) return command::Status{StatusFormat::Text};
  if (is({"doctor"})) return command::Doctor{};
  if (is({"join"})) return command::Join{};
  if (is({"status", "--json"})) return command::Status{StatusFormat::Json};
  if (is({"status", "--waybar"})) return command::Status{StatusFormat::Waybar};
  // The two flags in either order; --watch with --json or alone is refused like any other
  // unknown form.
  if (is({"status", "--waybar", "--watch"}) || is({"status", "--watch", "--waybar"})) {
    return command::WatchStatus{};
  }
  if (words[0] == "status") return match_status_stream(words);
  if (words[0] == "calendars") return match_calendars(words);
  if (is({"config", "path"})) return command::ConfigPath{};
  if (is({"config", "show"})) return command::ConfigShow{};
  if (is({"config", "edit"})) return command::ConfigEdit{};
  if (words.size() == 4 && words[0] == "config" && words[1] == "set") {
    return command::ConfigSet{words[2], words[3]};
  }
  return std::nullopt;
}

// The words of a `status` form with its `--at TIME` pair taken out, and the time's text.
struct AtMoment {
  Words form;
  std::optional<std::string> time;
  bool given_twice = false;
};

// The template after --format is a value, never a flag: "--format --at" is the template "--at".
std::expected<AtMoment, std::string> take_at_moment(const Words& words) {
  AtMoment taken;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--format" && i + 1 < words.size()) {
      taken.form.push_back(words[i]);
      taken.form.push_back(words[++i]);
    } else if (words[i] == "--at") {
      if (i + 1 == words.size()) return std::unexpected("--at requires a time");
      taken.given_twice = taken.time.has_value();
      taken.time = words[++i];
    } else {
      taken.form.push_back(words[i]);
    }
  }
  return taken;
}

// `--at TIME` goes with the forms that report once; the watching forms follow the clock.
std::expected<std::optional<Command>, std::string> match_status_at(const Words& words) {
  auto taken = take_at_moment(words);
  if (!taken) return std::unexpected(std::move(taken.error()));
  if (!taken->time) return match_command(taken->form);
  if (taken->given_twice) return std::nullopt;
  auto command = match_command(taken->form);
  if (!command || !*command) return command;
  if (const auto* watch = std::get_if<command::WatchStatus>(&**command)) {
    return std::unexpected(watch->format == WatchFormat::I3bar
                               ? "--at cannot be used with --i3bar"
                               : "--at cannot be used with --watch");
  }
  auto moment = parse_moment_text(*taken->time);
  if (!moment) return std::unexpected(invalid_at_message(*taken->time));
  std::get<command::Status>(**command).at = *std::move(moment);
  return command;
}

std::string unknown_arguments_message(const Words& words) {
  std::string message = "unknown arguments:";
  for (const auto& word : words) {
    message += ' ';
    message += word;
  }
  return message + "\nRun `glimra --help` for usage.";
}

}  // namespace

std::expected<ParsedArguments, std::string> parse_arguments(
    std::span<const std::string> arguments) {
  Words words(arguments.begin(), arguments.end());
  std::optional<std::string> config_override;
  // After removing a pair the element that moved into place is examined next, so
  // `--config --config x` takes "--config" as the path and leaves "x" as a word.
  for (std::size_t i = 0; i < words.size();) {
    if (words[i] != "--config") {
      ++i;
      continue;
    }
    if (i + 1 == words.size()) return std::unexpected("--config requires a path");
    config_override = std::move(words[i + 1]);
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(i + 2));
  }
  auto command = !words.empty() && words[0] == "status" ? match_status_at(words)
                                                        : match_command(words);
  if (!command) return std::unexpected(std::move(command.error()));
  if (!*command) return std::unexpected(unknown_arguments_message(words));
  return ParsedArguments{std::move(**command), std::move(config_override)};
}

}  // namespace glimra
