/*
 * Parses the textual values of the settings and checks a filled-in Settings record against its
 * rules. The parsers reject malformed text instead of repairing it, and validate_settings runs
 * them for their verdict alone, leaving the record unchanged. It stops at the first broken rule,
 * so the order of its checks decides which message the caller sees.
 */
#include "glimra/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "glimra/utf8.h"

namespace glimra {
namespace {

using Result = std::expected<void, std::string>;

// Plain decimal digits only: no sign, no white space, and the value must fit 32 bits.
std::optional<std::uint32_t> read_unsigned(std::string_view digits) {
  std::uint32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, error] = std::from_chars(digits.data(), end, value);
  // from_chars reports success even when it stops early, so ptr != end is what rejects "12x"; a
  // value such as 4294967296 fails through error.
  if (digits.empty() || error != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// Compares each item with those after it, so T needs only equality, not an order or a hash.
template <typename T>
bool has_duplicates(const std::vector<T>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (std::find(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(), items[i]) !=
        items.end()) {
      return true;
    }
  }
  return false;
}

template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<NamedText, N>& names) {
  return std::ranges::find(names, text, &NamedText::text) != names.end();
}

}  // namespace

bool is_valid_check(const InteractionCheck& check) {
  // Zero is a valid timestamp; infinity passes the >= test and is stopped only by isfinite. A
  // source of nothing but white space counts as empty.
  return std::isfinite(check.timestamp) && check.timestamp >= 0.0 &&
         !trim_unicode_white_space(check.source).empty();
}

// Returns minutes since midnight, 0 to 1439: "07:30" gives 7 * 60 + 30 = 450. "24:00" is rejected.
std::expected<int, std::string> parse_wall_time(std::string_view text) {
  const auto expected_form = [&] {
    return std::unexpected(fmt::format("invalid time {}; expected HH:MM", text));
  };
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return expected_form();

  const std::string_view hour_part = text.substr(0, colon);
  const std::string_view minute_part = text.substr(colon + 1);
  const auto hour = read_unsigned(hour_part);
  if (!hour) return std::unexpected(fmt::format("invalid hour in {}", text));
  const auto minute = read_unsigned(minute_part);
  if (!minute) return std::unexpected(fmt::format("invalid minute in {}", text));

  // The numbers alone would let "7:30" and "007:30" through, so the digit counts are checked too.
  if (hour_part.size() != 2 || *hour > 23 || *minute > 59 || minute_part.size() != 2) {
    return expected_form();
  }
  return static_cast<int>(*hour * 60 + *minute);
}

// Result is 1 to 1440. An end at or before the start falls on the next day: "22:00" to "06:00"
// gives 360 - 1320 + 1440 = 480, and equal times give a full day. Unreadable times also count as a
// full day.
int waking_day_minutes(const DaySettings& day) {
  constexpr int kMinutesPerDay = 1440;
  const auto start = parse_wall_time(day.start);
  const auto end = parse_wall_time(day.end);
  if (!start || !end) return kMinutesPerDay;
  return *end > *start ? *end - *start : *end - *start + kMinutesPerDay;
}

std::optional<date::year_month_day> parse_birth_date(std::string_view text) {
  // Four-digit year, then month and day of one or two digits, separated by hyphens.
  const std::size_t first_hyphen = text.find('-');
  // A hyphen at index 4 also guarantees that the substr calls below start within the text.
  if (first_hyphen != 4) return std::nullopt;
  const std::size_t second_hyphen = text.find('-', first_hyphen + 1);
  if (second_hyphen == std::string_view::npos) return std::nullopt;

  const std::string_view month_part = text.substr(5, second_hyphen - 5);
  const std::string_view day_part = text.substr(second_hyphen + 1);
  // Two digits keep the values under 100, so they fit the single byte date::month and date::day
  // store; a larger number could wrap to a valid one. Empty parts fail in read_unsigned.
  if (month_part.size() > 2 || day_part.size() > 2) return std::nullopt;
  const auto year = read_unsigned(text.substr(0, 4));
  const auto month = read_unsigned(month_part);
  const auto day = read_unsigned(day_part);
  if (!year || !month || !day) return std::nullopt;

  const date::year_month_day result{date::year{static_cast<int>(*year)}, date::month{*month},
                                    date::day{*day}};
  // Catches well-formed dates that don't exist, such as 2023-02-29.
  if (!result.ok()) return std::nullopt;
  return result;
}

std::expected<void, std::string> validate_settings(const Settings& settings) {
  if (settings.version != 1) {
    return std::unexpected(
        fmt::format("unsupported configuration version {}; expected 1", settings.version));
  }
  if (settings.timeZone != "local") {
    return std::unexpected(std::string{R"(timeZone currently must be "local")"});
  }
  for (const std::string& wall_time : {settings.day.start, settings.day.end}) {
    // The parser's message is passed on as it is, quoting the text but not saying whether start or
    // end held it.
    if (auto minutes = parse_wall_time(wall_time); !minutes) {
      return std::unexpected(std::move(minutes.error()));
    }
  }

  const auto fail = [](std::string_view message) -> Result {
    return std::unexpected(std::string{message});
  };
  if (settings.macOS.precision > 3) return fail("macOS.precision must be between 0 and 3");

  // Written so that not-a-number fails each range check.
  const double expectancy = settings.life.expectancyYears;
  if (!(expectancy > 0.0 && expectancy <= 150.0)) {
    return fail("life.expectancyYears must be greater than 0 and at most 150");
  }
  const auto& solar = settings.solar;
  if (solar.latitude && !(std::abs(*solar.latitude) <= 90.0)) {
    return fail("solar.latitude must be between -90 and 90");
  }
  if (solar.longitude && !(std::abs(*solar.longitude) <= 180.0)) {
    return fail("solar.longitude must be between -180 and 180");
  }
  // Both absent is fine; one coordinate without the other is not.
  if (solar.latitude.has_value() != solar.longitude.has_value()) {
    return fail("solar.latitude and solar.longitude must both be set or both be null");
  }
  if (settings.life.birthDate && !parse_birth_date(*settings.life.birthDate)) {
    return fail("life.birthDate must use YYYY-MM-DD");
  }
  if (has_duplicates(settings.visible)) return fail("visible must not contain duplicate periods");
  if (!is_one_of(settings.macOS.accent, kAccents)) return fail("macOS.accent is not supported");
  if (!enum_from_text<Period>(settings.macOS.statusItemSource)) {
    return fail("macOS.statusItemSource is not a known progress source");
  }
  const auto& awareness = settings.awareness;
  if (awareness.thresholdMinutes < 5 || awareness.thresholdMinutes > 480) {
    return fail("awareness.thresholdMinutes must be between 5 and 480");
  }
  // Counted before the entries are examined, so an overlong log gets this message even if it also
  // holds an invalid check.
  if (awareness.checks.size() > kMaxChecks) {
    return fail("awareness.checks must contain at most 500 items");
  }
  if (has_duplicates(awareness.collapsedSources)) {
    return fail("awareness.collapsedSources must not contain duplicates");
  }
  // The message names no entry, so it is the same whether checks holds the whole log or, as
  // decode_plain_settings may leave it, only the first invalid one.
  if (!std::ranges::all_of(awareness.checks, is_valid_check)) {
    return fail("awareness checks must have a valid timestamp and source");
  }
  return {};
}

}  // namespace glimra
