/*
 * Reads a moment written as text and later places it on the time line. parse_moment_text tries an
 * RFC 3339 instant first, then a local date, time or both; the local readers pass one position
 * along the text, each starting where the last stopped. A local moment stays without a zone until
 * resolve_moment, which is given the zone and the clock that supplies today's date.
 */
#include "glimra/moment_text.h"

#include "glimra/calendar.h"
#include "glimra/time_text.h"

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The decimal value of the text's `count` characters from `pos`, and moves `pos` past them;
// nothing unless every one is a digit.
std::optional<int> take_digits(std::string_view text, std::size_t& pos, std::size_t count) {
  // Checked before the loop, so a text that is too short is refused without reading past its end.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t end = pos + count; pos < end; ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
    value = value * 10 + (text[pos] - '0');
  }
  return value;
}

bool take(std::string_view text, std::size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

// "YYYY-MM-DD", a day that exists.
std::optional<date::year_month_day> take_date(std::string_view text, std::size_t& pos) {
  const auto year = take_digits(text, pos, 4);
  if (!year || !take(text, pos, '-')) return std::nullopt;
  const auto month = take_digits(text, pos, 2);
  if (!month || !take(text, pos, '-')) return std::nullopt;
  const auto day = take_digits(text, pos, 2);
  if (!day) return std::nullopt;
  const date::year_month_day result{date::year{*year}, date::month{static_cast<unsigned>(*month)},
                                    date::day{static_cast<unsigned>(*day)}};
  // The digits alone allow 2023-02-29 or month 13; ok() refuses both.
  if (!result.ok()) return std::nullopt;
  return result;
}

// "HH:MM" or "HH:MM:SS" on a 24-hour clock; a one-digit hour ("9:05") is read too, as people
// write it.
std::optional<seconds> take_time_of_day(std::string_view text, std::size_t& pos) {
  // A colon in the second place means a single digit: "9:05" takes one, "09:05" takes two.
  const bool one_digit_hour = pos + 1 < text.size() && text[pos + 1] == ':';
  const auto hour = take_digits(text, pos, one_digit_hour ? 1 : 2);
  if (!hour || !take(text, pos, ':')) return std::nullopt;
  const auto minute = take_digits(text, pos, 2);
  if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
  int second = 0;
  // Seconds are optional, but once the colon is taken two digits must follow: "09:05:" is refused,
  // and so is a second of 60.
  if (take(text, pos, ':')) {
    const auto digits = take_digits(text, pos, 2);
    if (!digits || *digits > 59) return std::nullopt;
    second = *digits;
  }
  return hours{*hour} + minutes{*minute} + seconds{second};
}

std::optional<LocalMoment> parse_local_moment(std::string_view text) {
  std::size_t pos = 0;
  LocalMoment moment;
  // A date has a hyphen in its fifth place; a time of today starts "HH:".
  if (text.size() > 4 && text[4] == '-') {
    moment.day = take_date(text, pos);
    if (!moment.day) return std::nullopt;
    // A date alone is complete; time_of_day keeps the value LocalMoment starts with.
    if (pos == text.size()) return moment;
    if (!take(text, pos, 'T') && !take(text, pos, 't') && !take(text, pos, ' ')) {
      return std::nullopt;
    }
  }
  const auto time_of_day = take_time_of_day(text, pos);
  // The whole text must be used up, so "09:05 pm" gives nothing.
  if (!time_of_day || pos != text.size()) return std::nullopt;
  moment.time_of_day = *time_of_day;
  return moment;
}

}  // namespace

std::optional<MomentText> parse_moment_text(std::string_view text) {
  if (const auto instant = parse_rfc3339(text)) return *instant;
  if (const auto local = parse_local_moment(text)) return *local;
  return std::nullopt;
}

ZonedTime resolve_moment(const MomentText& moment, const TimeZone* zone, Instant clock) {
  if (const Instant* instant = std::get_if<Instant>(&moment)) return ZonedTime{zone, *instant};
  const LocalMoment& local = std::get<LocalMoment>(moment);
  // A time without a date falls on the day that `clock` shows in `zone`, which may differ from the
  // UTC day.
  const date::year_month_day day = local.day.value_or(local_date(ZonedTime{zone, clock}));
  const ZonedMillis placed = resolve_wall_time_seconds(day, local.time_of_day, zone);
  return ZonedTime{zone, Instant{placed.get_sys_time()}};
}

}  // namespace glimra
