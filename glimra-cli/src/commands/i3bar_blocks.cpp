#include "commands/i3bar_blocks.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "commands/status_report.h"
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
    blocks.push_back(
        block("event", event->title, event_elapsed(*event, inputs.now.get_sys_time()) * 100.0));
  }
  return to_compact_json_text(blocks) + '\n';
}

std::string render_i3bar_error(std::string_view message) {
  const Json blocks = Json::array({{{"color", colour_of("late")},
                                    {"full_text", fmt::format("\u26a0 {}", message)},
                                    {"name", "error"},
                                    {"short_text", "\u26a0"}}});
  return to_compact_json_text(blocks) + '\n';
}

ShownParts i3bar_shown_parts() {
  ShownParts shown;
  for (ShownProgress& row : shown.rows) row = {.whole = true, .share = true};
  shown.event = {.whole = true, .share = true};
  return shown;
}

}  // namespace glimra
