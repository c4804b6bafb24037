#pragma once

// The parts of a recurrence rule that pick days (BYMONTH, BYMONTHDAY, BYYEARDAY, BYDAY). For a
// rule of days or shorter periods glimra checks them itself: libical searches for the next
// day that matches inside a single step, unit by unit, and for a rule that no day matches
// (every second of February 30) that search never ends.

#include <optional>
#include <vector>

#include <date/date.h>
#include <libical/ical.h>

namespace glimra {

struct DayFilter {
  std::vector<int> months;      // 1 to 12
  std::vector<int> month_days;  // 1 to 31, or -1 (the last) to -31
  std::vector<int> year_days;   // 1 to 366, or -1 to -366
  std::vector<date::weekday> weekdays;

  bool matches(date::year_month_day day) const;
};

// Moves the day parts of a daily or shorter rule out of `rule` into the filter; nothing, and
// `rule` as it was, for other rules and for rules with BYWEEKNO or BYSETPOS, which need the
// whole period.
std::optional<DayFilter> take_day_filter(icalrecurrencetype& rule);

// False when the rule's months and days of the month name no day that exists (February 30).
bool names_possible_days(const icalrecurrencetype& rule);

}  // namespace glimra
