/*
 * Turns one moment's settings, rows and events into the text, JSON or Waybar form of a status
 * report. print_status loads the settings, fixes the moment, computes the snapshot, reads the
 * calendars and gathers the results in a StatusInputs, which the renderers only read. Progress
 * travels as a fraction and becomes a percentage where it is displayed; the JSON report keeps the
 * fraction. The Waybar renderer and waybar_shown_parts both ask waybar_source_row for the row
 * behind the figure, so a watch wakes for the row that is on display.
 */
#include "commands/status_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "calendar/event_source.h"
#include "commands/one_line_text.h"
#include "commands/status_template.h"
#include "glimra/config_store.h"
#include "glimra/duration_text.h"
#include "glimra/json_text.h"
#include "glimra/time_text.h"
#include "glimra/utf8.h"
#include "system/standard_output.h"

namespace glimra {
namespace {

constexpr std::size_t kTitleWidth = 16;
constexpr std::string_view kEnDash = " \u2013 ";

// Pads to the width in code points; a longer text is never shortened.
void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  // Bytes would overcount: a title with one two-byte letter would get a space too few. "Day" gets
  // 13 spaces, while a title of 20 code points gets none and pushes its figures to the right.
  const std::size_t length = count_code_points(text);
  if (length < width) out.append(width - length, ' ');
}

std::string local_clock(const ZonedMillis& time) { return format_local(time, "%H:%M"); }

// A row's bounds as the JSON document writes them, the only place the snapshot's instants
// become RFC 3339 text; both empty in the life row without a birth date.
struct BoundTexts {
  std::string start;
  std::string end;
};

BoundTexts bound_texts(const ProgressRow& row) {
  if (!row.bounds) return {};
  return {format_rfc3339(row.bounds->start), format_rfc3339(row.bounds->end)};
}

// The moment a report is for: the one `--at` names, else the clock's.
ZonedTime report_moment(const command::Status& request, const TimeZone* zone) {
  // The clock is read even when the request names a moment, because resolve_moment takes the
  // current instant as well.
  const ZonedTime clock = local_now(zone);
  if (!request.at) return clock;
  return resolve_moment(*request.at, zone, clock.get_sys_time());
}

// Dereferences the current event unchecked, so callers test for one first.
double event_percent(const StatusInputs& inputs) {
  return event_elapsed(*inputs.current_event, inputs.now.get_sys_time()) * 100.0;
}

}  // namespace

std::string render_status_text(const StatusInputs& inputs) {
  std::string out;
  out += "Glimra \u00b7 ";
  out += format_local(inputs.printed_at, "%A, %b %-d \u00b7 %H:%M");
  out += '\n';

  for (const ProgressRow& row : inputs.snapshot.rows) {
    append_padded(out, row.title, kTitleWidth);
    if (is_unconfigured_life(row)) {
      fmt::format_to(std::back_inserter(out), " {}\n", row.detail.value_or("Not configured"));
    } else {
      // The figure is right-aligned in six places, so 0.5 prints as "  50.0%" and 1.0 as " 100.0%"
      // and the percent signs line up.
      fmt::format_to(std::back_inserter(out), " {:>6.1f}%  {} left\n", row.elapsed * 100.0,
                     format_duration(row.remainingSeconds));
    }
    // The sunlight line belongs directly under the day row; without that row, or without sun
    // times, it is left out.
    if (row.period != Period::Day || !inputs.snapshot.sun) continue;

    const SunTimes& sun = *inputs.snapshot.sun;
    append_padded(out, "Sunlight", kTitleWidth);
    fmt::format_to(std::back_inserter(out), " {}{}{}\n", local_clock(sun.sunrise), kEnDash,
                   local_clock(sun.sunset));
  }

  if (const CalendarEvent* event = inputs.current_event) {
    // Cleaned before it is padded, so the width is counted on the text that is printed and a line
    // feed in a title cannot split the row.
    append_padded(out, on_one_line(shown_title(*event, inputs)), kTitleWidth);
    fmt::format_to(std::back_inserter(out), " {:>6.1f}%  {}{}{}\n", event_percent(inputs),
                   local_clock(event->start), kEnDash, local_clock(event->end));
  }
  return out;
}

std::string render_status_json(const StatusInputs& inputs) {
  using Json = nlohmann::json;  // keys come out in ascending byte order
  // An absent text becomes null, which a reader can tell from an empty one.
  const auto text_or_null = [](const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
  };

  Json rows = Json::array();
  for (const ProgressRow& row : inputs.snapshot.rows) {
    // A row without bounds still gets its "start" and "end" keys, as empty strings and not as
    // null.
    const BoundTexts bounds = bound_texts(row);
    rows.push_back({
        {"detail", text_or_null(row.detail)},
        {"elapsed", row.elapsed},
        {"end", bounds.end},
        {"marker", row.marker ? Json(*row.marker) : Json(nullptr)},
        {"onePercentSeconds", row.onePercentSeconds},
        {"period", to_text(row.period)},
        {"remainingSeconds", row.remainingSeconds},
        {"start", bounds.start},
        {"title", row.title},
    });
  }

  // Stays null when the snapshot has no sun times, so the "solar" key is there either way;
  // "currentEvent" below works alike.
  Json solar = nullptr;
  if (const auto& sun = inputs.snapshot.sun) {
    solar = {{"sunrise", format_rfc3339(sun->sunrise)},
             {"sunriseFraction", sun->sunriseFraction},
             {"sunset", format_rfc3339(sun->sunset)},
             {"sunsetFraction", sun->sunsetFraction}};
  }

  Json current = nullptr;
  if (const CalendarEvent* event = inputs.current_event) {
    // A hidden title would show through its description.
    const bool hidden = title_hidden(*event, inputs);
    current = {{"description", hidden ? Json(nullptr) : text_or_null(event->description)},
               {"editUrl", text_or_null(event->editUrl)},
               {"elapsed", event_elapsed(*event, inputs.now.get_sys_time())},
               {"end", format_rfc3339(event->end)},
               {"id", event->id},
               {"start", format_rfc3339(event->start)},
               {"title", shown_title(*event, inputs)}};
  }

  const Json document = {{"currentEvent", std::move(current)},
                         {"generatedAt", format_rfc3339(inputs.snapshot.generatedAt)},
                         {"rows", std::move(rows)},
                         {"solar", std::move(solar)}};
  return to_pretty_json_text(document) + '\n';
}

// For callers that have not read the calendar settings yet; print_status passes its own read to
// the other overload.
EventDisplay event_display(const std::filesystem::path& settings_path) {
  return event_display(load_calendar_settings(calendar_settings_path(settings_path)));
}

EventDisplay event_display(const CalendarSettingsRead& calendars) {
  // A calendars.json that does not read shows no calendar either; `glimra calendars` says why.
  if (!calendars || !*calendars) return {};
  // Reached only when the read succeeded and held settings; otherwise the defaults above apply,
  // with titles shown and a lead of 60 minutes.
  return {.hide_titles = (*calendars)->hide_titles,
          .next_event_minutes = (*calendars)->next_event_minutes};
}

// Tries the row the settings name, then the day row, then whichever row comes first; null means
// there are no rows at all. The pointer leads into `rows`, so it lasts only as long as that vector
// is left unchanged.
const ProgressRow* waybar_source_row(const Settings& settings,
                                     const std::vector<ProgressRow>& rows) {
  const auto with_period = [&](std::string_view name) {
    return std::ranges::find_if(rows, [&](const ProgressRow& row) {
      return to_text(row.period) == name;
    });
  };
  auto source = with_period(settings.macOS.statusItemSource);
  if (source == rows.end()) source = with_period(to_text(Period::Day));
  if (source == rows.end()) source = rows.begin();
  return source == rows.end() ? nullptr : &*source;
}

// Judges the unrounded percentage: 33.0 is already "middle" and 67.0 already "late", while 66.6 is
// still "middle" although a whole-number display reads 67%.
std::string_view share_class(double percent) {
  // Written so that not-a-number lands in "late".
  return percent < 33.0 ? "early" : percent < 67.0 ? "middle" : "late";
}

StatusText render_status_waybar(const StatusInputs& inputs) {
  const auto& rows = inputs.snapshot.rows;
  const ProgressRow* source = waybar_source_row(inputs.settings, rows);
  // The text stays empty beside the error, so print_status has nothing to print and passes the
  // message on.
  if (!source) return {{}, "the selected Waybar source is not visible"};
  const double p = source->elapsed * 100.0;

  std::string tooltip;
  for (const ProgressRow& row : rows) {
    if (!tooltip.empty()) tooltip += '\n';
    if (is_unconfigured_life(row)) {
      tooltip += row.title + ": Not configured";
    } else {
      fmt::format_to(std::back_inserter(tooltip), "{}: {:.1f}%", row.title, row.elapsed * 100.0);
    }
  }

  std::string text = fmt::format("\u231b {:.0f}%", p);
  if (inputs.current_event) {
    const double event_p = event_percent(inputs);
    // A source row was found, so the tooltip already holds at least one line and the leading line
    // feed is right.
    fmt::format_to(std::back_inserter(tooltip), "\n{}: {:.1f}%",
                   on_one_line(shown_title(*inputs.current_event, inputs)), event_p);
    fmt::format_to(std::back_inserter(text), "  \U0001F4C5 {:.0f}%", event_p);
  }

  // Not-a-number is held at 0.
  const double held = std::isnan(p) ? 0.0 : std::clamp(std::round(p), 0.0, 255.0);

  // The class takes the unrounded value and the percentage the rounded one: 32.7 gives "early"
  // with 33. A value above 255 is cut to 255 before the cast.
  const nlohmann::json line = {{"class", share_class(p)},
                               {"percentage", static_cast<int>(held)},
                               {"text", std::move(text)},
                               {"tooltip", std::move(tooltip)}};
  return {to_compact_json_text(line) + '\n', std::nullopt};
}

// Has the same four keys as a regular update, so the bar reads both alike; the message itself
// appears only in the tooltip.
std::string render_waybar_error(std::string_view message) {
  const nlohmann::json line = {{"class", "error"},
                               {"percentage", 0},
                               {"text", "\u26a0"},
                               {"tooltip", message}};
  return to_compact_json_text(line) + '\n';
}

ShownParts waybar_shown_parts(const StatusInputs& inputs) {
  ShownParts shown;
  // The tooltip lists each row to a tenth, so all of them can change the line, not just the source
  // row.
  for (ShownProgress& row : shown.rows) row.tenth = true;
  if (const ProgressRow* source = waybar_source_row(inputs.settings, inputs.snapshot.rows)) {
    // The source row also feeds the bar's whole number and its class, which turn at moments of
    // their own.
    shown.row(source->period).whole = true;
    shown.row(source->period).share = true;
  }
  // The event appears as a whole number in the text and to a tenth in the tooltip. It has no
  // share, because the class follows the source row alone.
  shown.event = {.whole = true, .tenth = true};
  return shown;
}

std::expected<void, std::string> print_status(const std::filesystem::path& path,
                                              const command::Status& request,
                                              const Environment& environment) {
  // The report never shows the check-in log; it is only judged, as every load judges it.
  const auto settings = ConfigStore::load_or_initialise_without_log(path);
  if (!settings) return std::unexpected(settings.error());
  // One zone serves both the report's moment and the header clock, so the two cannot disagree
  // about local time.
  const TimeZone* zone = choose_time_zone(environment("TZ"));
  const ZonedTime now = report_moment(request, zone);
  const auto snapshot = compute_snapshot(*settings, now);
  if (!snapshot) return std::unexpected(snapshot.error());
  // Read once for both the events and how they are shown.
  const CalendarSettingsRead calendars = load_calendar_settings(calendar_settings_path(path));
  const std::vector<CalendarEvent> events =
      fetch_all_events(now, {.settings_path = path,
                             .environment = environment,
                             .wanted = EventsWanted::Shown,
                             .calendar_settings = calendars});

  // The inputs hold references to the settings and the snapshot and pointers into `events`, so
  // those three must outlive them and `events` must not change from here on.
  const StatusInputs inputs{.settings = *settings,
                            .snapshot = *snapshot,
                            .current_event = find_current_event(events, now.get_sys_time()),
                            .now = now,
                            .printed_at = request.at ? now : local_now(zone),
                            .next_event = find_next_event(events, now.get_sys_time()),
                            .display = event_display(calendars)};
  StatusText report;
  switch (request.format) {
    case StatusFormat::Text:
      report.text = render_status_text(inputs);
      break;
    case StatusFormat::Json:
      report.text = render_status_json(inputs);
      break;
    case StatusFormat::Waybar:
      // The one format here that can fail, so it fills the whole StatusText; the others set only
      // the text.
      report = render_status_waybar(inputs);
      break;
    case StatusFormat::Template:
      report.text = render_status_template(request.line_template, inputs);
      break;
  }
  // Written before the format's own error is looked at, so a failed write is the message that wins
  // when both occur.
  if (auto written = write_standard_stream(stdout, report.text); !written) {
    return std::unexpected(fmt::format("could not write the report: {}", written.error()));
  }
  if (report.error) return std::unexpected(*std::move(report.error));
  return {};
}

}  // namespace glimra
