#pragma once

// `glimra status`: the progress rows once, as text for people, as a JSON document for programs,
// as the one-line JSON object of a Waybar custom module, or as a line made from the user's
// template.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "calendar/calendar_events.h"
#include "calendar/calendar_sources.h"
#include "commands/arguments.h"
#include "commands/line_changes.h"
#include "commands/status_inputs.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"
#include "system/environment.h"

namespace glimra {

// How status lines show events, as the calendars.json beside the settings file asks; the
// defaults without one or when it does not read.
EventDisplay event_display(const std::filesystem::path& settings_path);
EventDisplay event_display(const CalendarSettingsRead& calendars);

// The row a Waybar line, a template's "{source}" and the menu-bar item follow: the chosen
// source when it is visible, else the waking day, else the first row; none without rows.
const ProgressRow* waybar_source_row(const Settings& settings,
                                     const std::vector<ProgressRow>& rows);

// The share of a percentage as a bar colours it: "early" below 33, "middle" below 67, "late"
// from there (and for not-a-number).
std::string_view share_class(double percent);

std::string render_status_text(const StatusInputs& inputs);
std::string render_status_json(const StatusInputs& inputs);
StatusText render_status_waybar(const StatusInputs& inputs);
// The line a watching Waybar module shows instead of exiting when the settings do not load or
// show no row: class "error", the warning sign, and the message as the tooltip.
std::string render_waybar_error(std::string_view message);
// What of the moment the Waybar line shows: every row and the event to a tenth in the tooltip,
// the source row and the event as whole numbers in the text, and the source row's class.
ShownParts waybar_shown_parts(const StatusInputs& inputs);

// Loads the settings, reads the clock in the zone TZ picks (or takes the moment `--at` names),
// computes the rows, runs the calendar tool once and writes the report to standard output, in the
// form `request` asks for.
std::expected<void, std::string> print_status(const std::filesystem::path& path,
                                              const command::Status& request,
                                              const Environment& environment);

}  // namespace glimra
