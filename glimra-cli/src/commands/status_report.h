#pragma once

// `glimra status`: the progress rows once, as text for people, as a JSON document for programs,
// or as the one-line JSON object of a Waybar custom module.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "calendar/calendar_events.h"
#include "commands/arguments.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"
#include "system/environment.h"

namespace glimra {

// Everything one report is made of, read once.
struct StatusInputs {
  const Settings& settings;
  const ProgressSnapshot& snapshot;
  const CalendarEvent* current_event;  // the event in progress, if any
  ZonedTime now;                       // the moment of the snapshot
  ZonedTime printed_at;                // the clock for the text header
};

// The text written for a format that can fail; with a failure `text` is empty.
struct StatusText {
  std::string text;
  std::optional<std::string> error;
};

std::string render_status_text(const StatusInputs& inputs);
std::string render_status_json(const StatusInputs& inputs);
StatusText render_status_waybar(const StatusInputs& inputs);
// The line a watching Waybar module shows instead of exiting when the settings do not load or
// show no row: class "error", the warning sign, and the message as the tooltip.
std::string render_waybar_error(std::string_view message);

// Loads the settings, reads the clock in the zone TZ picks, computes the rows, runs the calendar
// tool once and writes the report to standard output.
std::expected<void, std::string> print_status(const std::filesystem::path& path,
                                              StatusFormat format, const Environment& environment);

}  // namespace glimra
