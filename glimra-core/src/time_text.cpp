/*
 * Writes zoned times and dates as text, and reads RFC 3339 texts back into instants. For writing,
 * read_local first breaks a zoned time into a LocalReading, from which format_reading fills a
 * pattern and rfc3339_text builds the standard form. For reading, read_rfc3339 checks the text and
 * gives whole UTC seconds and the fraction apart, which the two public parsers join at their own
 * precision. Month and weekday names are fixed English words, independent of the locale.
 */
#include "glimra/time_text.h"

#include <array>
#include <cstdint>

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr std::array<std::string_view, 12> kMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Indexed by the C encoding of the weekday: Sunday is 0.
constexpr std::array<std::string_view, 7> kWeekdayNames{
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// What a calendar and a wall clock in the zone show at one instant.
struct LocalReading {
  date::year_month_day date;
  date::weekday weekday;
  seconds time_of_day;    // 0 to 86399
  nanoseconds subsecond;  // 0 to 999999999
  seconds offset;
};

// Works on whole seconds plus a sub-second part, so that no step needs more range than the
// zoned time itself has.
template <typename Duration>
LocalReading read_local(const date::zoned_time<Duration, const TimeZone*>& time) {
  const auto instant = time.get_sys_time();
  // Rounds down rather than towards zero, so that times before 1970 keep a sub-second part that is
  // not negative: -0.25 s becomes second -1 plus 750 ms.
  const auto whole = date::floor<seconds>(instant);
  const seconds offset = time.get_info().offset;
  const date::local_seconds local{whole.time_since_epoch() + offset};
  const date::local_days day = date::floor<date::days>(local);
  return {date::year_month_day{day}, date::weekday{day}, local - day,
          std::chrono::duration_cast<nanoseconds>(instant - whole), offset};
}

// The month must be 1 to 12, since month 0 would wrap the unsigned index around.
std::string_view month_name(date::month month) {
  return kMonthNames[static_cast<unsigned>(month) - 1];
}

std::string_view weekday_name(date::weekday weekday) { return kWeekdayNames[weekday.c_encoding()]; }

// Appends `value` in decimal, with leading zeros up to `width` digits.
void append_number(std::string& out, std::int64_t value, int width) {
  if (value < 0) {
    out += '-';
    value = -value;
    // The sign counts towards the width: -5 in width 4 becomes "-005".
    --width;
  }
  char digits[20];
  int count = 0;
  // Collects the digits from the last to the first, to be written out in reverse below. The body
  // runs at least once, so that zero gives "0".
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int pad = count; pad < width; ++pad) out += '0';
  while (count > 0) out += digits[--count];
}

// Four digits at least, as RFC 3339 wants: 987 becomes "0987". A longer year keeps all its digits.
void append_year(std::string& out, date::year year) {
  append_number(out, static_cast<int>(year), 4);
}

void append_two(std::string& out, std::int64_t value) { append_number(out, value, 2); }

std::int64_t hour_of(seconds tod) { return date::floor<hours>(tod).count(); }
// The remainder drops the whole hours first: 3725 seconds leave 125, which is minute 2, and
// second_of gives 5.
std::int64_t minute_of(seconds tod) { return date::floor<minutes>(tod % hours{1}).count(); }
std::int64_t second_of(seconds tod) { return (tod % minutes{1}).count(); }

std::string format_reading(const LocalReading& reading, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 16);
  const auto tod = reading.time_of_day;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' that ends the pattern has no directive after it and is copied as it stands.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    const char directive = pattern[++i];
    switch (directive) {
      case 'Y': append_year(out, reading.date.year()); break;
      case 'm': append_two(out, static_cast<unsigned>(reading.date.month())); break;
      case 'd': append_two(out, static_cast<unsigned>(reading.date.day())); break;
      case 'H': append_two(out, hour_of(tod)); break;
      case 'M': append_two(out, minute_of(tod)); break;
      case 'S': append_two(out, second_of(tod)); break;
      case 'A': out += weekday_name(reading.weekday); break;
      // Cutting after three bytes is sound because the names are plain ASCII.
      case 'a': out += weekday_name(reading.weekday).substr(0, 3); break;
      case 'B': out += month_name(reading.date.month()); break;
      case 'b': out += month_name(reading.date.month()).substr(0, 3); break;
      case '%': out += '%'; break;
      // "%-d" is the day without a leading zero. Before another letter the '-' counts as an
      // unknown directive, and that letter is then copied as ordinary text, so "%-m" comes out
      // unchanged.
      case '-':
        if (i + 1 < pattern.size() && pattern[i + 1] == 'd') {
          ++i;
          append_number(out, static_cast<unsigned>(reading.date.day()), 1);
          break;
        }
        [[fallthrough]];
      default: out.append({'%', directive});
    }
  }
  return out;
}

std::string rfc3339_text(const LocalReading& reading) {
  std::string out;
  // The longest text with a four-digit year: 19 characters up to the seconds, 10 for a fraction of
  // nine digits, 6 for the offset.
  out.reserve(35);
  const auto tod = reading.time_of_day;
  append_year(out, reading.date.year());
  out += '-';
  append_two(out, static_cast<unsigned>(reading.date.month()));
  out += '-';
  append_two(out, static_cast<unsigned>(reading.date.day()));
  out += 'T';
  append_two(out, hour_of(tod));
  out += ':';
  append_two(out, minute_of(tod));
  out += ':';
  append_two(out, second_of(tod));

  const auto fraction = reading.subsecond.count();
  // Takes the shortest of no, three, six or nine digits that loses nothing: 500,000,000 ns gives
  // ".500", 250,000 ns gives ".000250" and 1,500 ns gives ".000001500".
  if (fraction % 1'000'000 == 0) {
    if (fraction != 0) {
      out += '.';
      append_number(out, fraction / 1'000'000, 3);
    }
  } else if (fraction % 1'000 == 0) {
    out += '.';
    append_number(out, fraction / 1'000, 6);
  } else {
    out += '.';
    append_number(out, fraction, 9);
  }

  // Offsets with seconds exist only in the local mean time of old dates; RFC 3339 has no room for
  // them, so the offset goes to the nearest minute (halves away from zero).
  const auto offset_seconds = reading.offset.count();
  // Adding 30 before the division rounds to the nearest minute: 1172 seconds (19:32) become 1202 /
  // 60 = 20 minutes.
  const auto magnitude = (offset_seconds < 0 ? -offset_seconds : offset_seconds) + 30;
  const auto offset_minutes = magnitude / 60;
  // An offset of -20 seconds rounds to zero and must get a '+', because in RFC 3339 "-00:00" means
  // that the local offset is unknown.
  const char sign = offset_seconds < 0 && offset_minutes != 0 ? '-' : '+';
  out += sign;
  append_two(out, offset_minutes / 60);
  out += ':';
  append_two(out, offset_minutes % 60);
  return out;
}

// The decimal value of text[pos, pos + count), when every character there is a digit.
std::optional<int> read_digits(std::string_view text, std::size_t pos, std::size_t count) {
  // A text that is too short is refused here, so callers may ask for any position without checking
  // the length first.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads "." and one or more digits at text[pos], advancing pos past them. Absent: zero.
std::optional<nanoseconds> read_fraction(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '.') return nanoseconds{0};
  const std::size_t first = ++pos;
  std::int64_t value = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    // Digits after the ninth are passed over but not counted, which cuts the value to whole
    // nanoseconds and keeps it from overflowing.
    if (pos - first < 9) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  const std::size_t count = pos - first;
  if (count == 0) return std::nullopt;
  // Fills up to nine digits: ".25" is read as 25 and multiplied by ten seven times, giving
  // 250,000,000 ns.
  for (std::size_t kept = count; kept < 9; ++kept) value *= 10;
  return nanoseconds{value};
}

// Reads "Z", "z" or "+HH:MM" / "-HH:MM", which must end the text.
std::optional<seconds> read_offset(std::string_view rest) {
  if (rest == "Z" || rest == "z") return seconds{0};
  // The exact length also refuses anything that follows the offset.
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') {
    return std::nullopt;
  }
  const auto offset_hours = read_digits(rest, 1, 2);
  const auto offset_minutes = read_digits(rest, 4, 2);
  if (!offset_hours || !offset_minutes || *offset_hours > 23 || *offset_minutes > 59) {
    return std::nullopt;
  }
  const seconds offset = hours{*offset_hours} + minutes{*offset_minutes};
  return rest[0] == '-' ? -offset : offset;
}

// An RFC 3339 text read into whole seconds and what follows them; any year it can write is
// within what seconds hold.
struct Rfc3339Reading {
  date::sys_seconds whole;  // a leap second counts as second 59 of its minute
  nanoseconds fraction;     // 0 to 999999999
  bool leap_second = false;
};

std::optional<Rfc3339Reading> read_rfc3339(std::string_view text) {
  const auto year = read_digits(text, 0, 4);
  const auto month = read_digits(text, 5, 2);
  const auto day = read_digits(text, 8, 2);
  const auto hour = read_digits(text, 11, 2);
  const auto minute = read_digits(text, 14, 2);
  const auto second = read_digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // These positions can be read without a length check: the seconds were found at 17 and 18, so
  // the text has at least 19 characters.
  if (text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return std::nullopt;
  const char separator = text[10];
  if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;

  // The fraction or the offset begins right after the 19 characters of date and time.
  std::size_t pos = 19;
  const auto fraction = read_fraction(text, pos);
  if (!fraction) return std::nullopt;
  const auto offset = read_offset(text.substr(pos));
  if (!offset) return std::nullopt;

  const date::year_month_day calendar_date{date::year{*year},
                                           date::month{static_cast<unsigned>(*month)},
                                           date::day{static_cast<unsigned>(*day)}};
  // Second 60 is let through in any minute, without checking that a leap second took place there.
  // Dates such as February 30 fail ok().
  if (!calendar_date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

  const bool leap_second = *second == 60;
  // The text gives local time, so the offset is subtracted to reach UTC: 01:00 on January 1 at
  // +09:00 is 16:00 on December 31.
  const date::sys_seconds whole = date::sys_days{calendar_date} + hours{*hour} + minutes{*minute} +
                                  seconds{leap_second ? 59 : *second} - *offset;
  return Rfc3339Reading{whole, *fraction, leap_second};
}

}  // namespace

std::string format_local(const ZonedTime& time, std::string_view pattern) {
  return format_reading(read_local(time), pattern);
}

std::string format_local(const ZonedMillis& time, std::string_view pattern) {
  return format_reading(read_local(time), pattern);
}

// There is no time or zone here: a pattern that asks for hours, minutes or seconds gets "00".
std::string format_date(date::year_month_day day, std::string_view pattern) {
  const date::sys_days day_number{day};
  return format_reading({day, date::weekday{day_number}, seconds{0}, nanoseconds{0}, seconds{0}},
                        pattern);
}

std::string format_rfc3339(const ZonedTime& time) { return rfc3339_text(read_local(time)); }

std::string format_rfc3339(const ZonedMillis& time) { return rfc3339_text(read_local(time)); }

std::optional<Instant> parse_rfc3339(std::string_view text) {
  const auto reading = read_rfc3339(text);
  if (!reading) return std::nullopt;
  // A leap second becomes the last nanosecond of second 59, whatever fraction was written. It thus
  // sorts no earlier than the rest of that second and still before the next minute.
  return Instant{reading->whole} + (reading->leap_second ? nanoseconds{999'999'999}
                                                         : reading->fraction);
}

std::optional<MillisInstant> parse_rfc3339_millis(std::string_view text) {
  const auto reading = read_rfc3339(text);
  if (!reading) return std::nullopt;
  // Digits beyond the milliseconds are cut, not rounded, so .1239 gives 123 ms and a time never
  // moves into the next second.
  return MillisInstant{reading->whole} +
         (reading->leap_second ? milliseconds{999} : date::floor<milliseconds>(reading->fraction));
}

}  // namespace glimra
