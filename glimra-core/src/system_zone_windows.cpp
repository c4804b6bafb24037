#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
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

// Windows years run from 1601 to 30827; beyond them the nearest year's rules hold.
WORD windows_year(date::year year) {
  return static_cast<WORD>(std::clamp(static_cast<int>(year), 1601, 30827));
}

// The rules Windows gives for each year asked about (a zone's rules change over the years:
// the United States moved its summer time in 2007), asked once per year and kept.
class YearlyRules {
 public:
  explicit YearlyRules(const DYNAMIC_TIME_ZONE_INFORMATION& zone) : zone_(zone) {}

  ZoneRule operator()(date::year year) {
    const WORD asked = windows_year(year);
    const std::lock_guard lock(mutex_);
    if (const auto found = rules_.find(asked); found != rules_.end()) return found->second;
    TIME_ZONE_INFORMATION information{};
    if (!::GetTimeZoneInformationForYear(asked, &zone_, &information)) {
      // Without the year's rules, the zone's current ones.
      information.Bias = zone_.Bias;
      information.StandardBias = zone_.StandardBias;
      information.DaylightBias = zone_.DaylightBias;
      information.StandardDate = zone_.StandardDate;
      information.DaylightDate = zone_.DaylightDate;
    }
    return rules_.emplace(asked, rule_of(information)).first->second;
  }

 private:
  DYNAMIC_TIME_ZONE_INFORMATION zone_;
  std::mutex mutex_;
  std::map<WORD, ZoneRule> rules_;
};

// Kept for the life of the process: zoned times keep pointers to the zone.
const TimeZone* windows_zone() {
  static std::mutex mutex;
  static const TimeZone* kept = nullptr;
  const std::lock_guard lock(mutex);
  if (kept != nullptr) return kept;
  DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
  if (::GetDynamicTimeZoneInformation(&dynamic) == TIME_ZONE_ID_INVALID) return nullptr;
  std::wstring key = dynamic.TimeZoneKeyName;
  if (key.empty()) key = dynamic.StandardName;
  auto rules = std::make_shared<YearlyRules>(dynamic);
  kept = new TimeZone(TimeZone::from_yearly_rules(
      narrow(key), [rules](date::year year) { return (*rules)(year); }));
  return kept;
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
