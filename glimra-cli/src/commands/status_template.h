#pragma once

// `glimra status --format TEMPLATE`: a line in the user's own words for bars that take plain text
// (tmux, i3blocks, polybar). Placeholders in braces stand for parts of the report: "{day}" is the
// waking day's percentage, "{week.left}" the time left in the week, "{event}" the title of the
// event in progress, "{next.in}" the time until the next one starts; "{{" and "}}" are braces.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_changes.h"
#include "commands/status_inputs.h"
#include "glimra/settings.h"

namespace glimra {

// A row's placeholders, and the row the Waybar source rules pick ("{source}").
enum class TemplateSubject { Row, Source, Event, Next, Sunrise, Sunset, Time, Date };
enum class TemplateField {
  Percent,   // whole, with "%": "43%"
  Tenth,     // one decimal, with "%": "43.3%"
  Left,      // the time left: "8h 30m"
  Title,     // "Week 2", or the event's title
  Until,     // the next event's: the time until it starts, "12.0 min"
  Start,     // the next event's start, "14:00"
  Calendar,  // the next event's calendar
};

struct TemplatePlaceholder {
  TemplateSubject subject = TemplateSubject::Row;
  Period period = Period::Day;  // rows only
  TemplateField field = TemplateField::Percent;
  bool operator==(const TemplatePlaceholder&) const = default;
};

// Literal text, or one placeholder.
struct TemplatePiece {
  std::string text;
  std::optional<TemplatePlaceholder> placeholder;
  bool operator==(const TemplatePiece&) const = default;
};

struct StatusTemplate {
  std::vector<TemplatePiece> pieces;
  bool operator==(const StatusTemplate&) const = default;
};

// Fails on an unknown placeholder, a brace left open or a closing brace without an opening one;
// the message names the fault and ends, on a line of its own, with where the placeholders are
// listed.
std::expected<StatusTemplate, std::string> parse_status_template(std::string_view text);

// The line, with its line feed. Parts the moment does not have (a row that is not visible, no
// event, no sun times) are empty; control characters in the texts put in (an event's title)
// become spaces (append_on_one_line), so that one update stays one line.
std::string render_status_template(const StatusTemplate& line_template, const StatusInputs& inputs);

// The line a watching template shows instead when the settings do not load: the warning sign
// and the message, on the one line.
std::string render_template_error(std::string_view message);

// What of the moment the line shows, for a watch to know when it can next change.
ShownParts template_shown_parts(const StatusTemplate& line_template, const StatusInputs& inputs);

}  // namespace glimra
