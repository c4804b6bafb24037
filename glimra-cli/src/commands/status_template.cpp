/*
 * Turns a template's text into a list of pieces, then builds a status line from those pieces for a
 * given moment. Parsing settles each placeholder into a subject and a field, so rendering never
 * looks at the names again and an unknown name fails before any line is made. Rendering and the
 * listing of shown parts walk the same pieces and pick the source row with the same function, so
 * they have to agree on what each subject and field puts in the line. No state is kept between
 * calls. What the moment lacks becomes empty text, not an error.
 */
#include "commands/status_template.h"

#include <fmt/format.h>

#include <algorithm>

#include "commands/one_line_text.h"
#include "commands/status_report.h"
#include "glimra/duration_text.h"
#include "glimra/progress_row.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

// --help shows the forms of the command line but not the placeholders; the manual page lists
// them.
constexpr std::string_view kPlaceholdersHint =
    "\nThe placeholders are listed under STATUS LINES in `man glimra`.";

// The placeholder a name between braces stands for.
std::optional<TemplatePlaceholder> placeholder_named(std::string_view name) {
  // Whole names are compared before the split at the dot: a bare "event" means the title, where a
  // bare row name means the percentage, and "next.in" uses a field that the split below does not
  // know.
  if (name == "event") return TemplatePlaceholder{TemplateSubject::Event, {}, TemplateField::Title};
  if (name == "next") return TemplatePlaceholder{TemplateSubject::Next, {}, TemplateField::Title};
  if (name == "next.in") return TemplatePlaceholder{TemplateSubject::Next, {}, TemplateField::Until};
  if (name == "next.start") {
    return TemplatePlaceholder{TemplateSubject::Next, {}, TemplateField::Start};
  }
  if (name == "next.calendar") {
    return TemplatePlaceholder{TemplateSubject::Next, {}, TemplateField::Calendar};
  }
  if (name == "sunrise") return TemplatePlaceholder{TemplateSubject::Sunrise};
  if (name == "sunset") return TemplatePlaceholder{TemplateSubject::Sunset};
  if (name == "time") return TemplatePlaceholder{TemplateSubject::Time};
  if (name == "date") return TemplatePlaceholder{TemplateSubject::Date};

  const std::size_t dot = name.find('.');
  const std::string_view subject = name.substr(0, dot);
  const std::string_view field =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  std::optional<TemplateField> parsed_field;
  // Decided by the missing dot, not by an empty field: "day" gives Percent, while "day." has a dot
  // and nothing after it, matches no field and is rejected.
  if (dot == std::string_view::npos) parsed_field = TemplateField::Percent;
  if (field == "pct") parsed_field = TemplateField::Tenth;
  if (field == "left") parsed_field = TemplateField::Left;
  if (field == "title") parsed_field = TemplateField::Title;
  if (!parsed_field) return std::nullopt;

  if (subject == "event") {
    // The event's percentage is whole: it sits in the bar, where tenths would crowd it.
    if (*parsed_field == TemplateField::Tenth) parsed_field = TemplateField::Percent;
    return TemplatePlaceholder{TemplateSubject::Event, {}, *parsed_field};
  }
  if (subject == "source") return TemplatePlaceholder{TemplateSubject::Source, {}, *parsed_field};
  if (const auto period = enum_from_text<Period>(subject)) {
    return TemplatePlaceholder{TemplateSubject::Row, *period, *parsed_field};
  }
  return std::nullopt;
}

// Takes a fraction and rounds it for display: 0.4326 gives "43%", or "43.3%" for Tenth. A whole
// percentage can read "100%" before the end, as 0.996 does.
std::string percent_text(double fraction, TemplateField field) {
  const double percent = fraction * 100.0;
  return field == TemplateField::Tenth ? fmt::format("{:.1f}%", percent)
                                       : fmt::format("{:.0f}%", percent);
}

// The order of the checks matters: the title comes before the unconfigured test, so such a life
// row still shows its title while its percentages and time left stay empty.
std::string row_text(const ProgressRow* row, TemplateField field) {
  if (!row) return {};
  if (field == TemplateField::Title) return row->title;
  if (is_unconfigured_life(*row)) return {};
  if (field == TemplateField::Left) return format_duration(row->remainingSeconds);
  return percent_text(row->elapsed, field);
}

std::string event_text(const StatusInputs& inputs, TemplateField field) {
  const CalendarEvent* event = inputs.current_event;
  if (!event) return {};
  if (field == TemplateField::Title) return std::string{shown_title(*event, inputs)};
  const Instant now = inputs.now.get_sys_time();
  if (field == TemplateField::Left) {
    return format_duration(
        remaining_seconds(event->start.get_sys_time(), event->end.get_sys_time(), now));
  }
  // Reached by every field other than Title and Left, with Percent passed on whatever was asked
  // for.
  return percent_text(event_elapsed(*event, now), TemplateField::Percent);
}

std::string next_text(const StatusInputs& inputs, TemplateField field) {
  const CalendarEvent* next = inputs.next_event;
  if (!next) return {};
  switch (field) {
    case TemplateField::Until:
      return format_duration(seconds_until_start(*next, inputs.now.get_sys_time()));
    case TemplateField::Start:
      return format_local(next->start, "%H:%M");
    case TemplateField::Calendar:
      return next->calendar.value_or("");
    case TemplateField::Title:
    // The parser pairs Next only with Title among these four; they are listed in place of a
    // default and all end at the title below.
    case TemplateField::Percent:
    case TemplateField::Tenth:
    case TemplateField::Left:
      break;
  }
  return std::string{shown_title(*next, inputs)};
}

// The pointer leads into the snapshot's own rows, so it holds only while that snapshot lives and
// its rows are unchanged. Null means that the period has no row.
const ProgressRow* row_of(const ProgressSnapshot& snapshot, Period period) {
  const auto found = std::ranges::find(snapshot.rows, period, &ProgressRow::period);
  return found == snapshot.rows.end() ? nullptr : &*found;
}

std::string placeholder_text(const TemplatePlaceholder& placeholder, const StatusInputs& inputs) {
  const auto& sun = inputs.snapshot.sun;
  switch (placeholder.subject) {
    case TemplateSubject::Row:
      return row_text(row_of(inputs.snapshot, placeholder.period), placeholder.field);
    case TemplateSubject::Source:
      return row_text(waybar_source_row(inputs.settings, inputs.snapshot.rows), placeholder.field);
    case TemplateSubject::Event:
      return event_text(inputs, placeholder.field);
    case TemplateSubject::Next:
      return next_text(inputs, placeholder.field);
    case TemplateSubject::Sunrise:
      return sun ? format_local(sun->sunrise, "%H:%M") : std::string{};
    case TemplateSubject::Sunset:
      return sun ? format_local(sun->sunset, "%H:%M") : std::string{};
    case TemplateSubject::Time:
      return format_local(inputs.now, "%H:%M");
    case TemplateSubject::Date:
      return format_local(inputs.now, "%A, %b %-d");
  }
  return {};
}

// Flags are only ever set, so several placeholders for one row add up: "{day} {day.left}" marks
// both whole and left.
void mark_shown(ShownProgress& progress, TemplateField field) {
  switch (field) {
    case TemplateField::Percent:
      progress.whole = true;
      break;
    case TemplateField::Tenth:
      progress.tenth = true;
      break;
    case TemplateField::Left:
      progress.left = true;
      break;
    case TemplateField::Title:
    case TemplateField::Until:
    case TemplateField::Start:
    case TemplateField::Calendar:
      break;
  }
}

}  // namespace

std::expected<StatusTemplate, std::string> parse_status_template(std::string_view text) {
  StatusTemplate parsed;
  std::string literal;
  // Empty text is not stored, so "{day}{week}" gives exactly two pieces. The clear puts the
  // moved-from string back into a known empty state before more text is added.
  const auto flush_literal = [&] {
    if (!literal.empty()) parsed.pieces.push_back({std::move(literal), std::nullopt});
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Doubles are tested first, from left to right. In "{{{day}}}" the first two braces become a
    // literal "{", the third opens the placeholder, the next "}" closes it and the last two become
    // a literal "}".
    const bool doubled = i + 1 < text.size() && text[i + 1] == c;
    if ((c == '{' || c == '}') && doubled) {
      literal += c;
      ++i;
      continue;
    }
    if (c == '}') {
      return std::unexpected(fmt::format(
          "a closing brace without an opening one in the template (write }}}} for a brace){}",
          kPlaceholdersHint));
    }
    if (c != '{') {
      literal += c;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    const std::size_t next_open = text.find('{', i + 1);
    // Another opening brace before the closing one also counts as unclosed, doubled or not: "{day
    // {week}" reports "{day ". With no brace following at all, the minimum is npos and substr
    // stops at the end of the text.
    if (close == std::string_view::npos || next_open < close) {
      const std::string_view open = text.substr(i, std::min(close, next_open) - i);
      return std::unexpected(
          fmt::format("unclosed brace in the template: {}{}", open, kPlaceholdersHint));
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    const auto placeholder = placeholder_named(name);
    if (!placeholder) {
      return std::unexpected(
          fmt::format("unknown placeholder in the template: {{{}}}{}", name, kPlaceholdersHint));
    }
    // The text gathered so far has to go in before the placeholder, or the pieces would be out of
    // order.
    flush_literal();
    parsed.pieces.push_back({{}, *placeholder});
    // Stops on the closing brace; the loop's own increment steps past it.
    i = close;
  }
  // Stores the text after the last placeholder. An empty template leaves no pieces and renders as
  // a lone line feed.
  flush_literal();
  return parsed;
}

std::string render_status_template(const StatusTemplate& line_template,
                                   const StatusInputs& inputs) {
  std::string line;
  for (const TemplatePiece& piece : line_template.pieces) {
    if (piece.placeholder) {
      append_on_one_line(line, placeholder_text(*piece.placeholder, inputs));
    } else {
      line += piece.text;
    }
  }
  line += '\n';
  return line;
}

std::string render_template_error(std::string_view message) {
  std::string line = "\u26a0 ";
  append_on_one_line(line, message);
  line += '\n';
  return line;
}

// The watch sleeps until the next change worked out from these parts, so a field that is rendered
// but not marked here or in mark_shown could leave an old value standing.
ShownParts template_shown_parts(const StatusTemplate& line_template, const StatusInputs& inputs) {
  ShownParts shown;
  for (const TemplatePiece& piece : line_template.pieces) {
    if (!piece.placeholder) continue;
    const TemplatePlaceholder& placeholder = *piece.placeholder;
    switch (placeholder.subject) {
      case TemplateSubject::Row:
        mark_shown(shown.row(placeholder.period), placeholder.field);
        break;
      case TemplateSubject::Source:
        // Marks the actual row behind "{source}", so "{source.pct}" marks the week's tenth when
        // the week is the source. Without a row the placeholder renders empty and nothing is
        // marked.
        if (const ProgressRow* source = waybar_source_row(inputs.settings, inputs.snapshot.rows)) {
          mark_shown(shown.row(source->period), placeholder.field);
        }
        break;
      case TemplateSubject::Event:
        mark_shown(shown.event, placeholder.field);
        break;
      case TemplateSubject::Next:
        // Every field of the next event depends on which event that is; only the countdown also
        // changes while the event stays the same.
        shown.next.event = true;
        if (placeholder.field == TemplateField::Until) shown.next.until = true;
        break;
      case TemplateSubject::Time:
        shown.minute = true;
        break;
      case TemplateSubject::Sunrise:
      case TemplateSubject::Sunset:
      case TemplateSubject::Date:
        // These change only at midnight or the start of the waking day, which every line
        // wakes for.
        break;
    }
  }
  return shown;
}

}  // namespace glimra
