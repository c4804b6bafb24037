#include "tui/history_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <compare>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duration_text.h"
#include "glimra/time_text.h"
#include "tui/widgets.h"

namespace glimra::tui {
namespace {

using std::chrono::milliseconds;

// One check of today with its local reading.
struct TodayCheck {
  const InteractionCheck* check;
  ZonedMillis local;
};

// Seconds as whole milliseconds, truncated. The log is written by other programs too, so any
// double may turn up: not-a-number counts as 0, and values past the 64-bit range saturate
// (converting them would be undefined).
std::int64_t whole_millis(double seconds) {
  const double millis = seconds * 1000.0;
  constexpr double two_to_63 = 9223372036854775808.0;
  if (millis != millis) return 0;
  if (millis >= two_to_63) return std::numeric_limits<std::int64_t>::max();
  if (millis < -two_to_63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(millis);
}

// The instants whose local date the calendar can name in any zone: a day inside the years that
// year_month_day holds, so that no offset pushes the date out of them.
constexpr MillisInstant kEarliest{date::sys_days{date::year::min() / 1 / 2}};
constexpr MillisInstant kLatest{date::sys_days{date::year::max() / 12 / 30}};

std::optional<ZonedMillis> local_reading(double timestamp, const TimeZone* zone) {
  const MillisInstant instant{milliseconds{whole_millis(timestamp)}};
  if (instant < kEarliest || instant > kLatest) return std::nullopt;
  return ZonedMillis{zone, instant};
}

date::local_days local_date(const ZonedMillis& time) {
  return date::floor<date::days>(time.get_local_time());
}

// Oldest first. Equal timestamps keep the order of the log.
std::vector<TodayCheck> checks_of_today(const Settings& settings, const ZonedTime& now) {
  const TimeZone* zone = now.get_time_zone();
  const date::local_days today = date::floor<date::days>(now.get_local_time());
  std::vector<TodayCheck> today_checks;
  for (const InteractionCheck& check : settings.awareness.checks) {
    const auto local = local_reading(check.timestamp, zone);
    if (local && local_date(*local) == today) today_checks.push_back({&check, *local});
  }
  std::stable_sort(today_checks.begin(), today_checks.end(),
                   [](const TodayCheck& a, const TodayCheck& b) {
                     return std::strong_order(a.check->timestamp, b.check->timestamp) < 0;
                   });
  return today_checks;
}

std::string average_gap(const std::vector<TodayCheck>& checks) {
  if (checks.size() < 2) return "\u2014";
  double sum = 0.0;
  for (std::size_t i = 1; i < checks.size(); ++i)
    sum += checks[i].check->timestamp - checks[i - 1].check->timestamp;
  return format_duration(sum / static_cast<double>(checks.size() - 1));
}

std::string histogram(const std::vector<TodayCheck>& checks) {
  std::array<unsigned, 24> counts{};
  for (const TodayCheck& today : checks) {
    const auto local = today.local.get_local_time();
    const auto hour = date::floor<std::chrono::hours>(local - local_date(today.local)).count();
    ++counts[static_cast<std::size_t>(std::clamp<decltype(hour)>(hour, 0, 23))];
  }
  const unsigned largest = *std::max_element(counts.begin(), counts.end());
  std::string glyphs;
  for (const unsigned count : counts) {
    if (count == 0) {
      glyphs += "\u00b7";
      continue;
    }
    switch (count * 4 / largest) {
      case 0:
      case 1:
        glyphs += "\u2582";
        break;
      case 2:
        glyphs += "\u2584";
        break;
      case 3:
        glyphs += "\u2586";
        break;
      default:
        glyphs += "\u2588";
        break;
    }
  }
  return glyphs;
}

// "Terminal 3  ·  Code 2": the four most frequent names; empty when no check has one.
std::string applications(const std::vector<TodayCheck>& checks) {
  std::map<std::string_view, unsigned> counts;
  for (const TodayCheck& today : checks) {
    if (today.check->appName) ++counts[*today.check->appName];
  }
  std::vector<std::pair<std::string_view, unsigned>> ranked(counts.begin(), counts.end());
  // string_view compares its characters as unsigned bytes, a prefix first.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string line;
  for (std::size_t i = 0; i < ranked.size() && i < 4; ++i) {
    if (i > 0) line += "  \u00b7  ";
    line += fmt::format("{} {}", ranked[i].first, ranked[i].second);
  }
  return line;
}

std::string_view source_label(std::string_view source) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLabels{{
      {"day", "Day"},
      {"week", "Week"},
      {"month", "Month"},
      {"quarter", "Quarter"},
      {"year", "Year"},
      {"life", "Life"},
  }};
  for (const auto& [key, label] : kLabels) {
    if (key == source) return label;
  }
  return "Unavailable source";
}

Line check_line(const TodayCheck& today, const TodayCheck* previous, const Palette& palette) {
  const InteractionCheck& check = *today.check;
  std::string details = fmt::format("  {}", source_label(check.source));
  if (check.appName) details += fmt::format(" \u00b7 {}", *check.appName);
  const std::string gap =
      previous == nullptr
          ? std::string("First today")
          : "After " + format_duration(check.timestamp - previous->check->timestamp);
  const Style muted{palette.muted, false};
  return Line({Span{format_local(today.local, "%H:%M"), Style{palette.text, false}},
               Span{std::move(details), muted}, Span{"  ", Style{}}, Span{gap, muted}});
}

std::vector<Line> history_lines(const std::vector<TodayCheck>& checks, const Palette& palette) {
  const Style heading{palette.text, true};
  const Style muted{palette.muted, false};
  std::vector<Line> lines;
  lines.emplace_back("Today\u2019s checks", heading);
  lines.emplace_back(
      fmt::format("{} times opened  \u00b7  Average gap {}", checks.size(), average_gap(checks)));
  lines.emplace_back();
  lines.emplace_back("Check-ins by hour", heading);
  lines.emplace_back(histogram(checks), Style{palette.accent, false});
  lines.emplace_back("12 AM    6 AM     Noon     6 PM", muted);
  if (std::string apps = applications(checks); !apps.empty()) {
    lines.emplace_back();
    lines.emplace_back("Frontmost apps at check-in", heading);
    lines.emplace_back(std::move(apps));
  }
  lines.emplace_back();
  lines.emplace_back("Check history", heading);
  for (std::size_t i = checks.size(); i-- > 0;)
    lines.push_back(check_line(checks[i], i == 0 ? nullptr : &checks[i - 1], palette));
  lines.emplace_back();
  lines.emplace_back("PgUp/PgDn scroll \u00b7 Home top \u00b7 h/Esc back \u00b7 q quit", muted);
  return lines;
}

}  // namespace

std::uint16_t draw_history_view(Buffer& buffer, Rect area, const Settings& settings,
                                const Palette& palette, std::uint16_t scroll,
                                const ZonedTime& now) {
  const std::vector<Line> lines = history_lines(checks_of_today(settings, now), palette);
  const Block block{" history ", 1, Style{}, Style{}};
  const Rect content = block_inner(block, area);
  // Scrolling stops at the last screenful; the loop stores the offset back, so PgDn pressed
  // past the end does not have to be undone by as many PgUp.
  const std::size_t last_screen = lines.size() > content.height ? lines.size() - content.height : 0;
  const auto offset = static_cast<std::uint16_t>(std::min<std::size_t>(scroll, last_screen));

  render_clear(area, buffer);
  render_block(block, area, buffer);
  render_paragraph(lines, offset, content, buffer);
  return offset;
}

}  // namespace glimra::tui
