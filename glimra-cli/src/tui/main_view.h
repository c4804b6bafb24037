#pragma once

// The main view: the clock, one block per progress row with its bar, the sunrise and sunset, the
// event in progress, today's check-ins and the key hints, in one framed scrollable column.

#include <cstdint>
#include <optional>
#include <string_view>

#include "calendar/calendar_events.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"
#include "term/buffer.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

namespace glimra::tui {

struct MainViewInput {
  const ProgressSnapshot& snapshot;
  const Settings& settings;
  Palette palette;                              // resolved from tui.theme for this frame
  std::optional<std::string_view> selected_key;  // the selected row key, absent with no rows
  const CalendarEvent* current_event = nullptr;
  std::uint64_t animation_frame = 0;
  std::uint16_t scroll = 0;  // requested
  std::optional<std::string_view> notice;
  ZonedTime now;  // the drawing clock
  const CalendarEvent* next_event = nullptr;  // shown under the event, or in its place
};

// Draws over `area` and returns the scroll offset it used.
std::uint16_t draw_main_view(Buffer& buffer, Rect area, const MainViewInput& input);

}  // namespace glimra::tui
