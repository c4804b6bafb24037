#pragma once

// The main view's short report on today's check-ins: how many there were and how long it has
// been since the one before the last, measured against the waking day and the reminder interval.

#include <cstddef>
#include <vector>

#include "glimra/local_time.h"
#include "glimra/settings.h"
#include "term/widgets.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

namespace glimra::tui {

// The banner's lines for a line width of `width`, none without a check-in today.
void append_check_in_banner(std::vector<Line>& lines, const Settings& settings,
                            const ZonedTime& now, std::size_t width, const Palette& palette);

}  // namespace glimra::tui
