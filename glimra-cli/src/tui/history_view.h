#pragma once

// The history view: what the check-in log says about today.

#include <cstdint>

#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "term/buffer.h"
#include "tui/theme.h"

namespace glimra::tui {

// Draws over `area` and returns the scroll offset it used.
std::uint16_t draw_history_view(Buffer& buffer, Rect area, const Settings& settings,
                                const Palette& palette, std::uint16_t scroll,
                                const ZonedTime& now);

}  // namespace glimra::tui
