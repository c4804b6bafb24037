/*
 * Splits the day-picking lists off a recurrence rule and tests single dates against them.
 * take_day_filter copies the lists into a DayFilter and empties them in the rule, so that libical
 * steps by period alone and matches judges each date it yields. names_possible_days reads the same
 * lists from the rule, so it has to run before they are taken.
 */
#include "day_filter.h"

#include <algorithm>
#include <cstdlib>

namespace glimra {
namespace {

// libical's lists are fixed arrays closed by ICAL_RECURRENCE_ARRAY_MAX; the bound on N ends the
// loop for a full array without that mark.
template <std::size_t N>
std::vector<int> values_of(const short (&list)[N]) {
  std::vector<int> values;
  for (std::size_t i = 0; i < N && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) values.push_back(list[i]);
  return values;
}

// With the end mark in first place the list reads as empty, whatever values still lie behind it.
template <std::size_t N>
void clear(short (&list)[N]) {
  list[0] = ICAL_RECURRENCE_ARRAY_MAX;
}

bool contains(const std::vector<int>& list, int value) {
  return std::ranges::find(list, value) != list.end();
}

// A day counted from the start (1, 2, …) or from the end (-1 the last) of `length` days.
bool counted_either_way(const std::vector<int>& list, int day, int length) {
  // In a month of 31 days, the 31st is also 31 - 31 - 1 = -1 and the 1st is also -31.
  return contains(list, day) || contains(list, day - length - 1);
}

}  // namespace

// An empty list sets no limit; every list that is not empty must let the day through.
bool DayFilter::matches(date::year_month_day day) const {
  const int month = static_cast<int>(static_cast<unsigned>(day.month()));
  if (!months.empty() && !contains(months, month)) return false;
  if (!month_days.empty()) {
    // The length depends on the year: -1 in February is the 29th in a leap year and the 28th in
    // others.
    const auto last = date::year_month_day_last{day.year(), date::month_day_last{day.month()}};
    const int length = static_cast<int>(static_cast<unsigned>(last.day()));
    if (!counted_either_way(month_days, static_cast<int>(static_cast<unsigned>(day.day())), length)) {
      return false;
    }
  }
  if (!year_days.empty()) {
    const date::sys_days first{day.year() / date::January / 1};
    // January 1 is 0 days after itself but counts as day 1.
    const int year_day = (date::sys_days{day} - first).count() + 1;
    if (!counted_either_way(year_days, year_day, day.year().is_leap() ? 366 : 365)) return false;
  }
  if (!weekdays.empty() && std::ranges::find(weekdays, date::weekday{date::sys_days{day}}) == weekdays.end()) {
    return false;
  }
  return true;
}

std::optional<DayFilter> take_day_filter(icalrecurrencetype& rule) {
  const bool of_days_or_less = rule.freq == ICAL_SECONDLY_RECURRENCE ||
                               rule.freq == ICAL_MINUTELY_RECURRENCE ||
                               rule.freq == ICAL_HOURLY_RECURRENCE ||
                               rule.freq == ICAL_DAILY_RECURRENCE;
  if (!of_days_or_less || !values_of(rule.by_week_no).empty() ||
      !values_of(rule.by_set_pos).empty()) {
    return std::nullopt;
  }
  DayFilter filter{.months = values_of(rule.by_month),
                   .month_days = values_of(rule.by_month_day),
                   .year_days = values_of(rule.by_year_day),
                   .weekdays = {}};
  for (const int day : values_of(rule.by_day)) {
    // ICAL_SUNDAY_WEEKDAY is 1; a position before the day means nothing in these rules.
    const int weekday = icalrecurrencetype_day_day_of_week(static_cast<short>(day));
    // date::weekday counts Sunday as 0, so libical's 2 for Monday becomes 1.
    if (weekday >= 1 && weekday <= 7) filter.weekdays.emplace_back(static_cast<unsigned>(weekday - 1));
  }
  clear(rule.by_month);
  clear(rule.by_month_day);
  clear(rule.by_year_day);
  clear(rule.by_day);
  return filter;
}

bool names_possible_days(const icalrecurrencetype& rule) {
  const std::vector<int> months = values_of(rule.by_month);
  const std::vector<int> days = values_of(rule.by_month_day);
  if (months.empty() || days.empty()) return true;
  // The longest each month can be: February has 29 days in a leap year.
  constexpr int kLongest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return std::ranges::any_of(months, [&](int month) {
    // One fitting pair is enough: day 30 in February and March passes through March, while 30 or
    // -30 in February alone fails. The month is checked first because it indexes kLongest.
    return month >= 1 && month <= 12 && std::ranges::any_of(days, [&](int day) {
             return day != 0 && std::abs(day) <= kLongest[month - 1];
           });
  });
}

}  // namespace glimra
