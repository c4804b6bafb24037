#pragma once

// The history view: what the check-in log says about today.

#include <cstdint>

#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "term/buffer.h"
#include "term/key_event.h"
#include "tui/screen_request.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

namespace glimra::tui {

// The history view while it is in front; it always opens at the top.
struct HistoryScreen {
  std::uint16_t scroll = 0;  // as the last frame used it
  friend bool operator==(const HistoryScreen&, const HistoryScreen&) = default;
};

// Scrolls, or asks to go back or to quit; every other key, arrows included, stays.
ScreenRequest handle_history_key(HistoryScreen& screen, const KeyEvent& key);

// Draws over `area` and returns the scroll offset it used.
std::uint16_t draw_history_view(Buffer& buffer, Rect area, const Settings& settings,
                                const Palette& palette, std::uint16_t scroll,
                                const ZonedTime& now);

}  // namespace glimra::tui
