#pragma once

// The short "how long" text shared by the status report, the main view and the history view:
// seconds for the last two minutes, then minutes, hours and minutes, days, months and days, and
// years and months.

#include <string>

namespace glimra {

// Negative and non-number values count as 0.
std::string format_duration(double seconds);

}  // namespace glimra
