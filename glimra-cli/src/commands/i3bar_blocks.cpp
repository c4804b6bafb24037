#include "commands/i3bar_blocks.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "commands/status_report.h"
#include "glimra/duration_text.h"
#include "glimra/json_text.h"

namespace glimra {
namespace {

using Json = nlohmann::json;

// The colours of the README's Waybar style, so that the bars look alike.
std::string_view colour_of(std::string_view share) {
  if (share == "early") return "#8ec07c";
  if (share == "middle") return "#fabd2f";
  return "#fb4934";
}

Json block(std::string_view name, std::string_view title, double percent) {
  const std::string figure = fmt::format("{:.0f}%", percent);
  return {{"color", colour_of(share_class(percent))},
          {"full_text", fmt::format("{} {}", title, figure)},
          {"name", name},
          {"short_text", figure}};
}

// The next event, once it is as near as calendars.json's nextEventMinutes: "Next: Standup in
// 12.0 min", urgent (the bar's own alarm colours) in its last minutes.
std::optional<Json> next_block(const StatusInputs& inputs) {
  const CalendarEvent* next = inputs.next_event;
  if (!next) return std::nullopt;
  const double until = seconds_until_start(*next, inputs.now.get_sys_time());
  if (until > inputs.display.next_event_minutes * 60.0) return std::nullopt;
  const std::string in = format_duration(until);
  const bool urgent = until <= kI3barUrgentLead.count() * 60.0;
  // Short of room, the countdown alone, as the other blocks keep their figure; coloured as a
  // bar that is half way, then as one nearly run out.
  Json shown = {{"color", colour_of(urgent ? "late" : "middle")},
                {"full_text", fmt::format("Next: {} in {}", shown_title(*next, inputs), in)},
                {"name", "next"},
                {"short_text", in}};
  if (urgent) shown["urgent"] = true;
  return shown;
}

}  // namespace

std::string render_i3bar_blocks(const StatusInputs& inputs) {
  Json blocks = Json::array();
  for (const ProgressRow& row : inputs.snapshot.rows) {
    if (is_unconfigured_life(row)) {
      blocks.push_back({{"full_text", row.title + " " + row.detail.value_or("Not configured")},
                        {"name", to_text(row.period)},
                        {"short_text", row.title}});
      continue;
    }
    blocks.push_back(block(to_text(row.period), row.title, row.elapsed * 100.0));
  }
  if (const CalendarEvent* event = inputs.current_event) {
    const double percent = event_elapsed(*event, inputs.now.get_sys_time()) * 100.0;
    blocks.push_back(block("event", shown_title(*event, inputs), percent));
  }
  if (auto next = next_block(inputs)) blocks.push_back(*std::move(next));
  return to_compact_json_text(blocks) + '\n';
}

std::string render_i3bar_error(std::string_view message) {
  const Json blocks = Json::array({{{"color", colour_of("late")},
                                    {"full_text", fmt::format("\u26a0 {}", message)},
                                    {"name", "error"},
                                    {"short_text", "\u26a0"}}});
  return to_compact_json_text(blocks) + '\n';
}

ShownParts i3bar_shown_parts(const StatusInputs& inputs) {
  ShownParts shown;
  for (ShownProgress& row : shown.rows) row = {.whole = true, .share = true};
  shown.event = {.whole = true, .share = true};
  // The time until is shown only within the lead; counting it down before then would wake the
  // bar every few seconds for nothing.
  const bool next_shown = inputs.next_event &&
                          seconds_until_start(*inputs.next_event, inputs.now.get_sys_time()) <=
                              inputs.display.next_event_minutes * 60.0;
  shown.next = {.event = next_shown,
                .until = next_shown,
                .leads = {std::chrono::minutes{inputs.display.next_event_minutes},
                          kI3barUrgentLead}};
  return shown;
}

}  // namespace glimra
