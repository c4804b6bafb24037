#pragma once

// The check-ins of today, for the main view's banner and the history view alike.

#include <span>
#include <vector>

#include "glimra/local_time.h"
#include "glimra/settings.h"

namespace glimra {

// One check-in of today with its local reading.
struct TodayCheck {
  const InteractionCheck* check;
  ZonedMillis local;
};

// What a timestamp that is not a number stands for: the history view counts it as the first
// moment of 1970, the main view's banner leaves it out. They differ on 1 January 1970 only.
enum class NotANumber { LeftOut, Epoch };

// The check-ins whose local date in the zone of `now` is the date of `now`, oldest first; equal
// timestamps keep the order of the log. A timestamp is read as whole milliseconds, truncated.
// The results point into `checks`.
std::vector<TodayCheck> todays_checks(std::span<const InteractionCheck> checks,
                                      const ZonedTime& now, NotANumber not_a_number);

}  // namespace glimra
