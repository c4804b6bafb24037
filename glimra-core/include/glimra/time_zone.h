#pragma once

// A time zone read from its own file of the system's zone folder (the TZif format of RFC 8536),
// for date::zoned_time. The date library's own zones first build a database of every zone on
// the machine, walking and stat()ing some six hundred files; that is most of what a short
// `glimra status` would cost, and glimra only ever needs the one zone it runs in.
//
// Instants before the first transition of the file take its first local time type; instants
// from the last transition on follow the rule of the file's footer (a POSIX TZ text) when it
// has one, so that summer time goes on beyond 2037.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <date/tz.h>

namespace glimra {

// The rule of a TZif footer: standard time, and optionally daylight time between two yearly
// moments.
struct ZoneRule {
  struct Moment {  // one yearly transition, as a POSIX TZ text names it
    enum class Kind : std::uint8_t { Julian1, Julian0, MonthWeekDay } kind = Kind::MonthWeekDay;
    int day = 0;                      // Jn: 1 to 365, no February 29; n: 0 to 365
    int month = 1;                    // M: 1 to 12
    int week = 1;                     // M: 1 to 5, 5 being the last
    int weekday = 0;                  // M: 0 (Sunday) to 6
    std::chrono::seconds time{7200};  // local wall time of the day, -167 to 167 hours
  };
  std::string std_abbrev;
  std::chrono::seconds std_offset{0};  // east of UTC
  std::optional<std::string> dst_abbrev;
  std::chrono::seconds dst_offset{0};
  Moment dst_start;  // in standard time
  Moment dst_end;    // in daylight time
};

// Reads a POSIX TZ text as TZif footers use it ("CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30").
// A text with daylight time must give both its rules.
std::optional<ZoneRule> parse_zone_rule(std::string_view text);

class TimeZone {
 public:
  struct LocalTimeType {
    std::chrono::seconds offset{0};  // east of UTC
    bool is_dst = false;
    std::string abbrev;
  };

  // The zone a TZif file's bytes describe, named `name`. Fails for bytes that are not TZif,
  // and for zones that count leap seconds (the "right/" zones), which glimra's clock does not.
  static std::expected<TimeZone, std::string> from_tzif(std::string name, std::string_view bytes);

  // The zone that follows `rule` at every instant, named `name`.
  static TimeZone from_rule(std::string name, ZoneRule rule);

  // The zone whose rules may differ from year to year, as `rules_of(year)` gives them (Windows
  // keeps a rule per year). Each instant takes the rules of its own year and of the years
  // beside it; `rules_of` is called from any thread.
  static TimeZone from_yearly_rules(std::string name,
                                    std::function<ZoneRule(date::year)> rules_of);

  // UTC, which needs no file.
  static const TimeZone& utc();

  const std::string& name() const { return name_; }

  template <typename Duration>
  date::sys_info get_info(date::sys_time<Duration> time) const {
    return info_at(date::floor<std::chrono::seconds>(time));
  }
  template <typename Duration>
  date::local_info get_info(date::local_time<Duration> time) const {
    return local_info_at(date::floor<std::chrono::seconds>(time));
  }
  template <typename Duration>
  date::local_time<std::common_type_t<Duration, std::chrono::seconds>> to_local(
      date::sys_time<Duration> time) const {
    using Result = date::local_time<std::common_type_t<Duration, std::chrono::seconds>>;
    return Result{(time + get_info(time).offset).time_since_epoch()};
  }
  // Throws date::nonexistent_local_time or date::ambiguous_local_time, as the date library's
  // zones do.
  template <typename Duration>
  date::sys_time<std::common_type_t<Duration, std::chrono::seconds>> to_sys(
      date::local_time<Duration> time) const {
    const date::local_info info = get_info(time);
    if (info.result == date::local_info::nonexistent) {
      throw date::nonexistent_local_time(time, info);
    }
    if (info.result == date::local_info::ambiguous) throw date::ambiguous_local_time(time, info);
    return sys_of(time, info.first);
  }
  template <typename Duration>
  date::sys_time<std::common_type_t<Duration, std::chrono::seconds>> to_sys(
      date::local_time<Duration> time, date::choose choice) const {
    const date::local_info info = get_info(time);
    if (info.result == date::local_info::nonexistent) {
      return date::sys_time<std::common_type_t<Duration, std::chrono::seconds>>{info.first.end};
    }
    const bool later = info.result == date::local_info::ambiguous && choice == date::choose::latest;
    return sys_of(time, later ? info.second : info.first);
  }

 private:
  TimeZone() = default;

  template <typename Duration>
  static date::sys_time<std::common_type_t<Duration, std::chrono::seconds>> sys_of(
      date::local_time<Duration> time, const date::sys_info& info) {
    using Result = date::sys_time<std::common_type_t<Duration, std::chrono::seconds>>;
    return Result{time.time_since_epoch() - info.offset};
  }

  date::sys_info info_at(date::sys_seconds time) const;
  date::sys_info yearly_info_at(date::sys_seconds time) const;
  date::sys_info rule_info_at(date::sys_seconds time, date::sys_seconds not_before) const;
  date::local_info local_info_at(date::local_seconds time) const;

  std::string name_;
  std::vector<date::sys_seconds> transitions_;  // ascending
  std::vector<std::uint8_t> transition_types_;  // index into types_, one per transition
  std::vector<LocalTimeType> types_;            // at least one
  std::optional<ZoneRule> rule_;                // from the last transition on
  std::function<ZoneRule(date::year)> yearly_rules_;  // instead of all of the above
};

// The folder of the system's zone files.
inline constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo";

// The zone of an IANA name ("Europe/Berlin") from the zone folder, read once and kept for the
// life of the process; nothing when the name is not a plain relative name, or names no TZif
// file. Safe to call from any thread.
const TimeZone* find_time_zone(std::string_view name);

// The zone in a TZif file at `path`, named `name`, kept like find_time_zone's.
const TimeZone* zone_from_file(const std::string& path, std::string_view name);

// The zone a POSIX TZ text describes ("UTC+3", "EST5EDT,M3.2.0,M11.1.0"), named by the text and
// kept like find_time_zone's; nothing when the text is not one. As in the C library, a text with
// daylight time but without the rules for it ("EST5EDT") follows the United States' rules of
// 2007 on, M3.2.0,M11.1.0.
const TimeZone* zone_from_rule(std::string_view text);

}  // namespace glimra

namespace date {

// A default-constructed zoned time is in UTC, as with the date library's own zones.
template <>
struct zoned_traits<const glimra::TimeZone*> {
  static const glimra::TimeZone* default_zone() { return &glimra::TimeZone::utc(); }
};

}  // namespace date
