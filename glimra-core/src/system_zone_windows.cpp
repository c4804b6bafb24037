#include <windows.h>

#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "glimra/local_time.h"
#include "glimra/wide_text.h"

namespace glimra {
namespace {

using std::chrono::minutes;

// A yearly moment of Windows' rules: day-of-week form (wYear 0), week 5 being the last.
ZoneRule::Moment moment_of(const SYSTEMTIME& time) {
  return ZoneRule::Moment{
      .kind = ZoneRule::Moment::Kind::MonthWeekDay,
      .month = time.wMonth,
      .week = time.wDay,
      .weekday = time.wDayOfWeek,
      .time = std::chrono::hours{time.wHour} + minutes{time.wMinute} +
              std::chrono::seconds{time.wSecond},
  };
}

// Windows names its zones in words ("Eastern Standard Time"); reports show the offset instead,
// as the zone files do for zones without a usual abbreviation.
std::string offset_abbrev(std::chrono::seconds offset) {
  const auto total = std::chrono::duration_cast<minutes>(offset).count();
  const char sign = total < 0 ? '-' : '+';
  const long long magnitude = total < 0 ? -total : total;
  if (magnitude % 60 == 0) return fmt::format("{}{:02}", sign, magnitude / 60);
  return fmt::format("{}{:02}{:02}", sign, magnitude / 60, magnitude % 60);
}

ZoneRule rule_of(const TIME_ZONE_INFORMATION& information) {
  ZoneRule rule;
  rule.std_offset = -minutes{information.Bias + information.StandardBias};
  rule.std_abbrev = offset_abbrev(rule.std_offset);
  // A zone without daylight time leaves the month of both dates at zero.
  if (information.StandardDate.wMonth == 0 || information.DaylightDate.wMonth == 0) return rule;
  rule.dst_offset = -minutes{information.Bias + information.DaylightBias};
  rule.dst_abbrev = offset_abbrev(rule.dst_offset);
  rule.dst_start = moment_of(information.DaylightDate);
  rule.dst_end = moment_of(information.StandardDate);
  return rule;
}

// The rules Windows gives for this year, kept for the life of the process: zoned times keep
// pointers to the zone.
const TimeZone* windows_zone() {
  DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
  if (::GetDynamicTimeZoneInformation(&dynamic) == TIME_ZONE_ID_INVALID) return nullptr;
  SYSTEMTIME today{};
  ::GetLocalTime(&today);
  TIME_ZONE_INFORMATION year{};
  if (!::GetTimeZoneInformationForYear(today.wYear, &dynamic, &year)) return nullptr;
  std::wstring key = dynamic.TimeZoneKeyName;
  if (key.empty()) key = dynamic.StandardName;
  static std::mutex mutex;
  static std::unique_ptr<const TimeZone>* const kept = new std::unique_ptr<const TimeZone>;
  const std::lock_guard lock(mutex);
  if (!*kept) {
    *kept = std::make_unique<const TimeZone>(TimeZone::from_rule(narrow(key), rule_of(year)));
  }
  return kept->get();
}

}  // namespace

const TimeZone* system_time_zone() { return windows_zone(); }

// Windows has no zone files to name: a TZ holding a POSIX rule ("EST5EDT,M3.2.0,M11.1.0",
// "UTC") is honoured as elsewhere, and any other TZ gives the system's zone.
const TimeZone* choose_time_zone(std::optional<std::string_view> tz_value) {
  if (tz_value) {
    std::string_view value = *tz_value;
    if (value.starts_with(':')) value.remove_prefix(1);
    if (const TimeZone* zone = zone_from_rule(value)) return zone;
  }
  if (const TimeZone* zone = system_time_zone()) return zone;
  return &TimeZone::utc();
}

}  // namespace glimra
